/*
 * Reads fields out of a table's JSON record and tidies names that come from outside. A missing
 * range, or a name or id that is absent or not a string, yields an empty value, so callers can
 * compare results without checking the record first. Both cleaners begin with trim, and sameName
 * ignores case. No state is kept here.
 */
#include "model/table_support.hpp"

#include <charconv>

#include "tavro/model/normalize.hpp"
#include "tavro/text_case.hpp"

namespace tavro::model::tables {

// Bytes are compared as unsigned, so those of non-ASCII UTF-8 text don't count as negative and get
// trimmed.
std::string_view trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

bool sameName(std::string_view a, std::string_view b) {
  return toLowerText(a) == toLowerText(b);
}

// For example, "2024 Sales" becomes "2024_Sales" and then "_2024_Sales". Blank input gives an
// empty result, which callers must handle.
std::string cleanTableName(std::string_view base) {
  std::string out;
  for (const char c : trim(base)) {
    const auto u = static_cast<unsigned char>(c);
    if ((u & 0xC0) == 0x80) continue;  // one "_" per character, not per byte
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    out += keep ? c : '_';
  }
  if (!out.empty() &&
      !((out[0] >= 'a' && out[0] <= 'z') || (out[0] >= 'A' && out[0] <= 'Z') || out[0] == '_'))
    out.insert(out.begin(), '_');
  if (out.size() > 80) out.resize(80);
  return out;
}

std::string cleanHeader(std::string_view text, int columnNumber) {
  std::string out(trim(text));
  for (char& c : out)
    if (c == ']') c = '_';
  if (out.empty()) out = "Column" + std::to_string(columnNumber);
  return out;
}

Range rangeOf(const JsonValue& table) {
  const JsonValue* r = table.get("range");
  return r ? normalizeRange(*r) : Range{};
}

std::string nameOf(const JsonValue& table) {
  const JsonValue* n = table.get("name");
  return n && n->isString() ? n->asString() : std::string();
}

std::string idOf(const JsonValue& table) {
  const JsonValue* n = table.get("id");
  return n && n->isString() ? n->asString() : std::string();
}

bool totalsShown(const JsonValue& table) {
  return trueOnlyIfTrue(table.get("showTotals"));
}

int subtotalCode(std::string_view function) {
  if (function == "sum") return 109;
  if (function == "average") return 101;
  if (function == "count") return 102;
  if (function == "counta") return 103;
  if (function == "max") return 104;
  if (function == "min") return 105;
  return 0;
}

bool offsetKey(std::string_view key, int& offset) {
  if (key.empty()) return false;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), offset);
  // "12a" parses as 12 but fails the end check; offset may already be written then, so use it only
  // after a true result.
  return ec == std::errc() && end == key.data() + key.size() && offset >= 0;
}

}  // namespace tavro::model::tables
