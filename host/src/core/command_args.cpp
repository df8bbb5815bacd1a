/*
 * Gives a command handler typed access to the named JSON arguments of one call. The getters fetch
 * a value through required or find and check its JSON type without converting anything, so the
 * text "1" is not taken for a number or a boolean. A missing or mistyped argument ends in a
 * CommandError that names both the command and the argument.
 */
#include "tavro/host/command_args.hpp"

#include <string>

#include "tavro/host/command_error.hpp"

namespace tavro::host {

// Calling set_workbook_dirty without dirty gives: invalid args `dirty` for command
// `set_workbook_dirty`: missing required key `dirty`.
std::string argumentErrorText(std::string_view command, std::string_view argument,
                              std::string_view detail) {
  std::string text = "invalid args `";
  text.append(argument).append("` for command `").append(command).append("`: ");
  text.append(detail);
  return text;
}

CommandArgs::CommandArgs(std::string_view command, const Json& object)
    : command_(command), object_(object) {}

const Json* CommandArgs::find(std::string_view name) const {
  return findMember(object_, name);
}

// A key that is present but null counts as found here; the type check in the calling getter then
// refuses it.
const Json& CommandArgs::required(std::string_view name) const {
  const Json* value = find(name);
  if (value == nullptr) {
    std::string detail = "missing required key `";
    detail.append(name).append("`");
    throw CommandError(argumentErrorText(command_, name, detail));
  }
  return *value;
}

// Leaves by throwing, which is what keeps the getters from reading a value as the wrong type.
void CommandArgs::wrongType(std::string_view name, std::string_view expected,
                            const Json& got) const {
  std::string detail = "expected ";
  detail.append(expected).append(", got ").append(describeJsonType(got));
  throw CommandError(argumentErrorText(command_, name, detail));
}

bool CommandArgs::boolean(std::string_view name) const {
  const Json& value = required(name);
  if (!value.is_boolean()) wrongType(name, "a boolean", value);
  return value.get<bool>();
}

std::string CommandArgs::text(std::string_view name) const {
  const Json& value = required(name);
  if (!value.is_string()) wrongType(name, "a text", value);
  return value.get<std::string>();
}

// Absent and null both mean "not given", while an empty string is returned as a value.
std::optional<std::string> CommandArgs::optionalText(std::string_view name) const {
  const Json* value = find(name);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) wrongType(name, "a text or null", *value);
  return value->get<std::string>();
}

// The reference points into the arguments, so a handler that needs the object for longer has to
// copy it.
const Json& CommandArgs::object(std::string_view name) const {
  const Json& value = required(name);
  if (!value.is_object()) wrongType(name, "an object", value);
  return value;
}

std::optional<Json> CommandArgs::optionalObject(std::string_view name) const {
  const Json* value = find(name);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_object()) wrongType(name, "an object or null", *value);
  return *value;
}

}  // namespace tavro::host
