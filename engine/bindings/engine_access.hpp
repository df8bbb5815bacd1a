// The calculation engine behind a JavaScript engine handle, for bindings of services that read it.
#pragma once

#include <emscripten/val.h>

#include "tavro/calc/calculation_engine.hpp"

// Null for null or undefined; the handle must be a CalculationEngineHandle.
tavro::calc::CalculationEngine* calculationEngineOf(const emscripten::val& handle);
