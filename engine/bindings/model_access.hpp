// The workbook model behind a JavaScript model handle, for bindings of services that read it.
#pragma once

#include <emscripten/val.h>

#include "tavro/model/workbook_model.hpp"

// Null for null or undefined; the handle must be a WorkbookModelHandle.
const tavro::model::WorkbookModel* workbookModelOf(const emscripten::val& handle);
// The same, for operations that change the model.
tavro::model::WorkbookModel* mutableWorkbookModelOf(const emscripten::val& handle);
