/*
 * Turns the workbook's stored name records into OpenDocument named-range elements for one scope
 * per call: the workbook's own names, or those of a single sheet. Each record is read as loose
 * JSON, so its scope, sheet and four bounds are checked first, and a record that fails a check is
 * skipped without an error.
 */
#include "document/ods_named_ranges.hpp"

#include <cmath>
#include <map>

#include "document/ods_address.hpp"
#include "document/xml_text.hpp"

namespace tavro::document {
namespace {

using model::JsonValue;

// Takes only whole numbers from 0 to last, so 3.0 gives 3 while 2.5, -1 and a missing value give
// nothing. The range test comes before the cast, which would be undefined for a double too large
// for long.
std::optional<long> indexOf(const JsonValue* v, long last) {
  if (v == nullptr || !v->isFiniteNumber()) return std::nullopt;
  const double n = v->asNumber();
  if (n < 0 || n > static_cast<double>(last) || std::floor(n) != n) return std::nullopt;
  return static_cast<long>(n);
}

std::string point(const std::string& sheet, long row, long col) {
  return odsCellAddress(sheet, row, col);
}

}  // namespace

std::string odsNamedRangesXml(const model::WorkbookModel& workbook, std::string_view scopeSheetId) {
  std::map<std::string, std::string> sheetNames;
  for (const auto& sheet : workbook.sheets()) sheetNames[sheet->id] = sheet->name;
  std::string body;
  for (const JsonValue& n : workbook.namedRanges()) {
    const JsonValue* name = n.get("name");
    const JsonValue* sheetId = n.get("sheetId");
    const JsonValue* range = n.get("range");
    // A sheet's own names live in its table; two sheets may each have one of the same name.
    const JsonValue* scope = n.get("scope");
    const JsonValue* scopeSheet = n.get("scopeSheetId");
    const bool local = scope != nullptr && scope->isString() && scope->asString() == "worksheet";
    // For a worksheet name, a non-empty scopeSheetId wins over sheetId, the sheet the range points
    // to. Workbook names get an empty owner, which equals the default scopeSheetId argument.
    const std::string owner =
        local && scopeSheet != nullptr && scopeSheet->isString() && !scopeSheet->asString().empty()
            ? scopeSheet->asString()
        : local && sheetId != nullptr && sheetId->isString() ? sheetId->asString()
                                                             : std::string();
    if (owner != scopeSheetId) continue;
    if (name == nullptr || !name->isString() || sheetId == nullptr || !sheetId->isString() ||
        range == nullptr || !range->isObject())
      continue;
    const auto sheet = sheetNames.find(sheetId->asString());
    if (sheet == sheetNames.end()) continue;
    // Bounds are zero-based: 1048575 is the last of 1048576 rows and 16383 the last of 16384
    // columns.
    const auto r1 = indexOf(range->get("minRow"), 1048575),
               r2 = indexOf(range->get("maxRow"), 1048575);
    const auto c1 = indexOf(range->get("minCol"), 16383), c2 = indexOf(range->get("maxCol"), 16383);
    if (!r1 || !r2 || !c1 || !c2) continue;
    const std::string first = point(sheet->second, *r1, *c1);
    body += "<table:named-range table:name=\"";
    appendXmlAttribute(body, name->asString());
    body += "\" table:base-cell-address=\"";
    appendXmlAttribute(body, first);
    body += "\" table:cell-range-address=\"";
    appendXmlAttribute(body, first + ":" + point(sheet->second, *r2, *c2));
    body += "\"/>";
  }
  return body.empty() ? body : "<table:named-expressions>" + body + "</table:named-expressions>";
}

}  // namespace tavro::document
