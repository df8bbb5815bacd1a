/*
 * Wraps the JSON library for parsing, printing and inspecting values. Malformed text comes back as
 * nullopt instead of an exception, and one overload also gives the parser's message, which
 * DomBuilder captures on the way.
 */
#include "tavro/host/json.hpp"

namespace tavro::host {

namespace {

// The library's DOM builder, keeping the message of the first parse error: exceptions are
// off in this build, so the message is not available any other way.
class DomBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  DomBuilder(Json& result, std::string& error)
      : json_sax_dom_parser<Json>(result, /*allow_exceptions_=*/false), error_(error) {}

  // Hides the base method rather than overriding it: sax_parse is a template and calls it through
  // the builder's own type. The base must still be called, since it records the error and stops
  // the parse.
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
    if (error_.empty()) error_ = ex.what();
    return json_sax_dom_parser<Json>::parse_error(position, token, ex);
  }

 private:
  std::string& error_;
};

}  // namespace

std::string toJsonText(const Json& value) {
  // Indent -1 prints on one line; invalid UTF-8 is replaced, where the default handler would
  // report an error.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> parseJsonText(std::string_view text) {
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  // A failed parse gives a discarded value, not null, so the valid text "null" still succeeds.
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

std::optional<Json> parseJsonText(std::string_view text, std::string& error) {
  error.clear();
  Json result;
  DomBuilder builder(result, error);
  const bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
  if (ok && !builder.is_errored()) return result;
  // Ensures that nullopt comes with a non-empty message.
  if (error.empty()) error = "invalid JSON";
  return std::nullopt;
}

// The pointer leads into value and must not outlive it. A member holding null gives a valid
// pointer, so callers can tell it from an absent one.
const Json* findMember(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto& members = value.get_ref<const Json::object_t&>();
  const auto it = members.find(key);
  return it == members.end() ? nullptr : &it->second;
}

// Worded to follow "got" in error texts, as in "expected a boolean, got a text".
std::string_view describeJsonType(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a text";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::binary:
    case Json::value_t::discarded:
      break;
  }
  return "an unsupported value";
}

}  // namespace tavro::host
