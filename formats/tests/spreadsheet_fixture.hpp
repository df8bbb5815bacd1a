// Small XLSX and ODS archives built from XML fragments, for the import tests.
#pragma once

#include <string>
#include <vector>

namespace tavro::formats::testing {

struct XlsxSheet {
  std::string name;
  std::string sheetData = {};  // the children of <sheetData>
  bool chart = false;          // a chart sheet instead of a worksheet
  std::string before = {};     // elements before <sheetData> (views, columns)
  std::string after = {};      // elements after it (merges)
  std::string state = {};      // the sheet's state attribute ("hidden"), if any
};

struct XlsxParts {
  std::vector<XlsxSheet> sheets = {};
  std::string sharedStrings = {};  // the children of <sst>; empty for no part
  std::string styles = {};         // the whole <styleSheet> element; empty for no part
  std::string workbookPr = {};     // the whole <workbookPr> element, if any
  std::string definedNames = {};   // the whole <definedNames> element, if any
};

std::string xlsxBytes(const XlsxParts& parts);

// `tables` is the content of <office:spreadsheet>, with the usual prefixes declared.
std::string odsBytes(const std::string& tables);
// With the content's automatic styles and the settings part's children (views), if any.
std::string odsBytes(const std::string& tables, const std::string& automaticStyles,
                     const std::string& settings);

}  // namespace tavro::formats::testing
