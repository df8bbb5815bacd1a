// Entry points of the WebAssembly module. Calls are coarse: one call per batch of cells.
#include <emscripten/bind.h>

#include <string>

#include "tavro/version.hpp"

namespace {

std::string engineVersion() { return std::string(tavro::version()); }

}  // namespace

EMSCRIPTEN_BINDINGS(tavro_engine_info) { emscripten::function("engineVersion", &engineVersion); }
