// The parts of an Office Open XML workbook around its sheets: relationships, the sheet list,
// number formats and shared strings.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook_builder.hpp"
#include "zip_entries.hpp"

namespace tavro::formats::detail {

struct XlsxRelationship {
  std::string type;    // the relationship type URI
  std::string target;  // resolved part name
};

struct XlsxSheetEntry {
  std::string name;
  std::string relationshipId;
  bool hidden = false;
};

// A defined name as the file writes it: its formula text without "=", and the position of
// its sheet in the sheet list when it belongs to one sheet.
struct XlsxDefinedName {
  std::string name;
  std::optional<std::size_t> localSheet;
  std::string text;
};

struct XlsxWorkbook {
  std::vector<XlsxSheetEntry> sheets;
  std::vector<XlsxDefinedName> names;
  bool date1904 = false;
};

// A part's relationships by id; a missing relationships part gives an empty map.
std::optional<std::string> readRelationships(ZipEntries& archive, std::string_view part,
                                             std::map<std::string, XlsxRelationship>& out);
std::optional<std::string> readWorkbookPart(ZipEntries& archive, std::string_view part,
                                            XlsxWorkbook& out);
// Hint of each cell format (the cell's "s" index), in order.
std::optional<std::string> readStyles(ZipEntries& archive, std::string_view part,
                                      std::vector<ValueHint>& out);
// Reads the shared strings whose indices are keys of `wanted` into their values; `count`
// receives the number of strings in the part.
std::optional<std::string> readSharedStrings(ZipEntries& archive, std::string_view part,
                                             std::unordered_map<std::uint32_t, std::string>& wanted,
                                             std::uint64_t& count);

// "_xHHHH_" escapes of characters that XML cannot carry, turned back into the characters.
std::string decodeOoxmlText(std::string_view text);
// A relationship target resolved against the folder of its source part.
std::string resolvePartName(std::string_view sourcePart, std::string_view target);
bool endsWith(std::string_view text, std::string_view suffix);
// "B7" to zero-based row and column; positions past the sheet stay past it (no wrap-around).
bool parseCellName(std::string_view name, std::uint64_t& row, std::uint64_t& col);

}  // namespace tavro::formats::detail
