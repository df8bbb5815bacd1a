#pragma once
// Finds the A1 references (single cells and ranges) of a formula and splices replacement texts
// into the original text. The scan follows the formula tokenizer's rules without building
// tokens: structural edits run it over every formula of a workbook.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/tokenizer.hpp"

namespace tavro::rewrite {

struct Endpoint {
  std::size_t begin = 0;  // offsets in the formula text (the "=" is offset 0)
  std::size_t end = 0;
  std::size_t refBegin = 0;  // where the cell part starts (after "sheet!")
  bool qualified = false;
  std::string_view qualifier;  // as written, without "!"
  std::string sheet;           // the sheet name it names (unquoted)
  bool colAbs = false;
  bool rowAbs = false;
  std::int64_t row = 0;
  std::int64_t col = 0;
  // One end of whole columns (only its column is written) or whole rows (only its row); the
  // axis not written is marked absolute and spans the sheet.
  std::uint8_t whole = 0;
};

struct RefSite {
  Endpoint a;
  std::optional<Endpoint> b;  // second endpoint of a range
  std::uint8_t whole = 0;     // kWholeColumns or kWholeRows: the range is written A:C or 2:5
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The cell part of an endpoint: "$" marks as written, upper-case letters, plain row.
std::string cellText(bool colAbs, bool rowAbs, std::int64_t row, std::int64_t col);
void appendCellText(std::string& out, bool colAbs, bool rowAbs, std::int64_t row, std::int64_t col);
// The endpoint with new coordinates (qualifier as written), or its original text when they
// did not change; "#REF!" when they leave the sheet.
std::string endpointText(std::string_view formula, const Endpoint& e, std::int64_t row,
                         std::int64_t col);
void appendEndpointText(std::string& out, std::string_view formula, const Endpoint& e,
                        std::int64_t row, std::int64_t col);
bool onSheet(std::int64_t row, std::int64_t col);
bool sameSheetName(std::string_view a, std::string_view b);

// A run of sheets written First:Last (the name holds exactly one ":" between two names).
struct SheetSpan {
  std::string_view first;
  std::string_view last;
};
std::optional<SheetSpan> sheetSpanOf(std::string_view sheet);
// First:Last as written in formulas: plain when both are plain names, else the whole run quoted.
std::string sheetSpanToken(std::string_view first, std::string_view last);

// Calls edit(site) for every reference of a formula starting with "="; edit returns the
// replacement for formula[site.begin, site.end) or nothing to keep it. Nothing when no site
// changed.
template <class Edit>
std::optional<std::string> rewriteSites(std::string_view formula, Edit&& edit);
// The same with edit(site, out) appending the replacement to out and returning true, or
// returning false to keep the site; no text is built per site.
template <class Edit>
std::optional<std::string> appendSites(std::string_view formula, Edit&& edit);

// Tokens of the formula's code (after "="), offsets relative to the code.
void tokenizeCode(std::string_view code, std::vector<Token>& out);
// The reference sites of a formula starting with "="; offsets relative to the whole formula.
// A reference is what the tokenizer reads as a reference token, not preceded by a name
// character and, when unqualified, not called like a function; a range is two of them joined
// by a ":" with nothing in between.
void scanSites(std::string_view formula, std::vector<RefSite>& out);

template <class Edit>
std::optional<std::string> appendSites(std::string_view formula, Edit&& edit) {
  if (formula.empty() || formula.front() != '=') return std::nullopt;
  thread_local std::vector<RefSite> sites;
  thread_local std::string piece;
  scanSites(formula, sites);
  std::optional<std::string> out;
  std::size_t copied = 0;
  for (const RefSite& site : sites) {
    piece.clear();
    if (!edit(site, piece) || piece == formula.substr(site.begin, site.end - site.begin)) continue;
    if (!out) {
      out.emplace();
      out->reserve(formula.size() + 8);
    }
    out->append(formula.substr(copied, site.begin - copied));
    out->append(piece);
    copied = site.end;
  }
  if (out) out->append(formula.substr(copied));
  return out;
}

template <class Edit>
std::optional<std::string> rewriteSites(std::string_view formula, Edit&& edit) {
  return appendSites(formula, [&](const RefSite& site, std::string& out) {
    std::optional<std::string> replacement = edit(site);
    if (!replacement) return false;
    out = std::move(*replacement);
    return true;
  });
}

}  // namespace tavro::rewrite
