// The one call shape for the core's named operations: a name and JSON arguments in, one JSON
// answer out (result, refusal, revision and change set). See tavro/boundary/command_table.hpp.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "engine_access.hpp"
#include "model_access.hpp"
#include "tavro/boundary/command_table.hpp"

namespace {

std::string runCoreCommand(emscripten::val model, emscripten::val engine, std::string name,
                           std::string args) {
  tavro::boundary::CommandTarget target{mutableWorkbookModelOf(model), calculationEngineOf(engine)};
  return tavro::boundary::runCommand(target, name, args);
}

std::string coreCommandNames() {
  std::string out;
  for (const std::string& name : tavro::boundary::commandNames())
    out += (out.empty() ? "" : "\n") + name;
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(tavro_core_commands) {
  emscripten::function("runCoreCommand", &runCoreCommand);
  emscripten::function("coreCommandNames", &coreCommandNames);
}
