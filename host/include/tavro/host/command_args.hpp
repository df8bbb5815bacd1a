#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tavro/host/json.hpp"

namespace tavro::host {

// The one form every argument error takes, e.g.
// invalid args `dirty` for command `set_workbook_dirty`: missing required key `dirty`
std::string argumentErrorText(std::string_view command, std::string_view argument,
                              std::string_view detail);

// Named arguments of one command call. Readers throw CommandError with the
// standard argument error text when an argument is missing or has the wrong type.
// Optional readers accept a missing key and null alike.
class CommandArgs {
 public:
  // `object` must be a JSON object and outlive this view.
  CommandArgs(std::string_view command, const Json& object);

  // Any JSON value, null included; only a missing key is an argument error.
  const Json& value(std::string_view name) const { return required(name); }
  bool boolean(std::string_view name) const;
  std::string text(std::string_view name) const;
  std::optional<std::string> optionalText(std::string_view name) const;
  const Json& object(std::string_view name) const;
  std::optional<Json> optionalObject(std::string_view name) const;

  std::string_view command() const { return command_; }

 private:
  const Json& required(std::string_view name) const;
  const Json* find(std::string_view name) const;
  [[noreturn]] void wrongType(std::string_view name, std::string_view expected,
                              const Json& got) const;

  std::string_view command_;
  const Json& object_;
};

}  // namespace tavro::host
