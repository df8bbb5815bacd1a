/*
 * Turns a JsonValue tree into JSON text, compact or indented by two spaces a level. The tree is
 * walked recursively and every part is appended to one string, so nested values need no strings of
 * their own to be joined later.
 */
#include <cmath>
#include <cstdint>
#include <string>

#include "tavro/coerce.hpp"
#include "tavro/model/json_text.hpp"


namespace tavro::model {

// JSON has no form for NaN or infinity, so both are written as null and do not come back as
// numbers.
void appendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  appendNumberText(out, value);
}

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Start of the bytes not yet copied. Stretches that need no escape are appended in one piece,
  // and UTF-8 bytes from 0x80 up pass through unchanged.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

namespace {

void newline(std::string& out, int depth) {
  out += '\n';
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

}  // namespace

// Members are written in stored order. depth is the level of the line the value starts on: its
// children go one level deeper and the closing bracket returns to it. Empty containers stay on one
// line even when pretty.
void appendJson(std::string& out, const JsonValue& value, bool pretty, int depth) {
  if (value.isNull()) {
    out += "null";
  } else if (value.isBool()) {
    out += value.asBool() ? "true" : "false";
  } else if (value.isNumber()) {
    appendJsonNumber(out, value.asNumber());
  } else if (value.isString()) {
    appendJsonString(out, value.asString());
  } else if (value.isArray()) {
    const auto& a = value.asArray();
    if (a.empty()) {
      out += "[]";
      return;
    }
    out += '[';
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i) out += ',';
      if (pretty) newline(out, depth + 1);
      appendJson(out, a[i], pretty, depth + 1);
    }
    if (pretty) newline(out, depth);
    out += ']';
  } else {
    const auto& o = value.asObject();
    if (o.empty()) {
      out += "{}";
      return;
    }
    out += '{';
    bool first = true;
    for (const auto& m : o.members()) {
      if (!first) out += ',';
      first = false;
      if (pretty) newline(out, depth + 1);
      appendJsonString(out, m.key);
      out += pretty ? ": " : ":";
      appendJson(out, m.value, pretty, depth + 1);
    }
    if (pretty) newline(out, depth);
    out += '}';
  }
}

std::string writeJson(const JsonValue& value, bool pretty) {
  std::string out;
  appendJson(out, value, pretty, 0);
  return out;
}

}  // namespace tavro::model
