/*
 * Keeps one map from names to command functions and runs a command by name. runCommand parses the
 * argument text and hands the value to runCommandValue, which looks up the function, calls it and
 * collects the model changes it caused. Reply, revision and changes then go back as one JSON text.
 */
#include "tavro/boundary/command_table.hpp"

#include <algorithm>
#include <map>

#include "tavro/model/json_text.hpp"

namespace tavro::boundary {

namespace {

// Filled while static objects are made, before any call can arrive.
std::map<std::string, CommandRun, std::less<>>& table() {
  // Built on first use, so registrations from static objects in other source files work in
  // whatever order those files are initialised.
  static std::map<std::string, CommandRun, std::less<>> commands;
  return commands;
}

}  // namespace

bool registerCommand(std::string_view name, CommandRun run) {
  // A name already taken keeps its first function, and the result is false.
  return table().emplace(std::string(name), run).second;
}

CommandRun findCommand(std::string_view name) {
  const auto& t = table();
  const auto it = t.find(name);
  return it == t.end() ? nullptr : it->second;
}

std::vector<std::string> commandNames() {
  std::vector<std::string> names;
  for (const auto& [name, run] : table()) names.push_back(name);
  return names;
}

CommandReply runCommandValue(CommandTarget& target, std::string_view name,
                             const model::JsonValue& args, model::ChangeSet* changes) {
  const CommandRun run = findCommand(name);
  if (run == nullptr || target.model == nullptr)
    return CommandReply{false, {}, std::string(kUnknownCommand)};
  // Read before the run, so that the change set covers just what this command did.
  const std::uint64_t before = target.model->revision();
  CommandReply reply = run(target, args);
  if (changes != nullptr) *changes = target.model->changesSince(before);
  return reply;
}

std::string runCommand(CommandTarget& target, std::string_view name, std::string_view argsJson) {
  model::JsonObject out;
  // Empty text stands for null, which typedCommand reads as a record with no fields given.
  std::optional<model::JsonValue> args =
      argsJson.empty() ? std::optional<model::JsonValue>(model::JsonValue(nullptr))
                       : model::parseJson(argsJson);
  if (!args) {
    out.set("ok", false);
    out.set("error", "arguments: not JSON text");
    return model::writeJson(model::JsonValue(std::move(out)), false);
  }
  model::ChangeSet changes;
  CommandReply reply = runCommandValue(target, name, *args, &changes);
  out.set("ok", reply.ok);
  if (reply.ok) {
    out.set("result", std::move(reply.result));
  } else {
    out.set("error", reply.error);
  }
  // Reported after a refusal too, as long as there is a model.
  if (target.model != nullptr) {
    out.set("revision", static_cast<double>(target.model->revision()));
    out.set("changes", toJson(changes));
  }
  return model::writeJson(model::JsonValue(std::move(out)), false);
}

}  // namespace tavro::boundary
