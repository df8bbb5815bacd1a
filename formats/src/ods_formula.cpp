/*
 * Rewrites a stored OpenDocument formula in one pass from left to right. After the prefix is
 * removed, strings are copied whole, bracketed references go through convertReference, separators
 * are exchanged and the rest is copied unchanged. For example, "of:=SUM([.A1:.B2];2)" becomes
 * "=SUM(A1:B2,2)". Nothing is reported as an error: text that does not match a known form passes
 * through as it is.
 */
#include <cctype>

#include "formula_text.hpp"

namespace tavro::formats::detail {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) !=
        std::toupper(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// One side of a bracketed reference: ".A1", "$Sheet.A1", "'My Sheet'.A1" or a bare cell.
std::string convertPart(std::string_view part) {
  if (!part.empty() && part.front() == '.') return std::string(part.substr(1));
  // The last dot splits sheet from cell, so a sheet name may contain dots: "Q1.2024.B3" becomes
  // "'Q1.2024'!B3".
  const auto dot = part.rfind('.');
  if (dot == std::string_view::npos) return std::string(part);
  std::string_view sheet = part.substr(0, dot);
  const std::string_view cell = part.substr(dot + 1);
  while (!sheet.empty() && sheet.front() == '$') sheet.remove_prefix(1);
  // A quoted name already has its inner quotes doubled and is kept; a bare name is quoted below,
  // with its quotes doubled there.
  if (!sheet.empty() && sheet.front() == '\'') return std::string(sheet) + "!" + std::string(cell);
  std::string quoted = "'";
  for (char c : sheet) {
    quoted.push_back(c);
    if (c == '\'') quoted.push_back('\'');
  }
  return quoted + "'!" + std::string(cell);
}

std::string_view sheetPrefix(std::string_view converted) {
  const auto bang = converted.find('!');
  return bang == std::string_view::npos ? std::string_view() : converted.substr(0, bang);
}

std::string convertReference(std::string_view inside) {
  const auto colon = inside.find(':');
  if (colon == std::string_view::npos) return convertPart(inside);
  const std::string first = convertPart(inside.substr(0, colon));
  std::string second = convertPart(inside.substr(colon + 1));
  const auto a = sheetPrefix(first);
  const auto b = sheetPrefix(second);
  // A range within one sheet names it once: "$Data.A1:$Data.B2" becomes "'Data'!A1:B2". The extra
  // 1 removes the "!".
  if (!a.empty() && a == b) second.erase(0, b.size() + 1);
  return first + ":" + second;
}

// End of a double-quoted string opened at `at`, or npos when it is never closed.
std::size_t stringEnd(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    // A doubled quote is part of the string and does not end it.
    if (i + 1 < text.size() && text[i + 1] == '"') {
      ++i;
      continue;
    }
    return i + 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::string odsFormula(std::string_view stored) {
  std::string_view text = trim(stored);
  // The prefixes are matched in lower case only. Without one, leading "=" signs are dropped, so
  // "A1" and "=A1" both give "=A1", and empty text gives "=".
  if (text.substr(0, 4) == "of:=") {
    text.remove_prefix(4);
  } else if (text.substr(0, 6) == "oooc:=") {
    text.remove_prefix(6);
  } else {
    while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  }
  static constexpr std::string_view kMicrosoftPrefix = "COM.MICROSOFT.";
  std::string out = "=";
  out.reserve(text.size() + 1);
  std::size_t i = 0;
  // Inside an array constant ";" separates items and "|" rows.
  bool inArray = false;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '{') inArray = true;
    if (c == '}') inArray = false;
    // This must come before the general ";" case, which knows nothing of rows: "{1;2|3;4}" becomes
    // "{1,2;3,4}".
    if (inArray && (c == ';' || c == '|')) {
      out.push_back(c == ';' ? ',' : ';');
      ++i;
      continue;
    }
    if (c == '"') {
      const std::size_t end = stringEnd(text, i);
      // A string that is never closed does not stop the pass; its quote is copied as a plain
      // character.
      if (end != std::string_view::npos) {
        out.append(text.substr(i, end - i));
        i = end;
        continue;
      }
    } else if (c == '[') {
      const auto close = text.find_first_of("[]", i + 1);
      // Only a non-empty group without a nested "[" is taken as a reference; otherwise the bracket
      // itself is copied and the scan goes on behind it.
      if (close != std::string_view::npos && text[close] == ']' && close > i + 1) {
        out.append(convertReference(text.substr(i + 1, close - i - 1)));
        i = close + 1;
        continue;
      }
    } else if (c == ';') {
      out.push_back(',');
      ++i;
      continue;
    } else if (startsWithNoCase(text.substr(i), kMicrosoftPrefix)) {
      // Drops the vendor prefix in any letter case, so "COM.MICROSOFT.XLOOKUP(" leaves "XLOOKUP(".
      i += kMicrosoftPrefix.size();
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

}  // namespace tavro::formats::detail
