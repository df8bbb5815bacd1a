// Texts keep every character through XLSX export and import: a NUL is not the end of the text,
// and a text that looks like an escape stays as typed.
#include <gtest/gtest.h>

#include <string>

#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/formats/xlsx_export.hpp"

namespace tavro::formats {
namespace {

using tavro::model::JsonArray;
using tavro::model::JsonObject;
using tavro::model::JsonValue;

TEST(XlsxTextRoundTrip, ControlCharactersAndLiteralEscapesSurvive) {
  const std::string texts[] = {std::string("a\0b", 3),
                               "c\x01"
                               "d",
                               "_x0041_",
                               "_X00e9_",
                               std::string("\0", 1) + "_x0000_",
                               "e\x1F"
                               "f",
                               "tab\there",
                               "_x12_",
                               "x_y"};
  JsonArray cells;
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    JsonObject record;
    record.set("v", JsonValue(texts[i]));
    JsonArray triple;
    triple.emplace_back(static_cast<std::int64_t>(i));
    triple.emplace_back(std::int64_t{0});
    triple.emplace_back(std::move(record));
    cells.emplace_back(std::move(triple));
  }
  JsonObject sheet;
  sheet.set("name", JsonValue("S"));
  sheet.set("cells", JsonValue(std::move(cells)));
  JsonArray sheets;
  sheets.emplace_back(std::move(sheet));
  JsonObject doc;
  doc.set("sheets", JsonValue(std::move(sheets)));

  const ExportResult written = exportXlsx(JsonValue(std::move(doc)));
  ASSERT_TRUE(written.ok) << written.error;
  const ImportResult read = importSpreadsheet(written.bytes, SpreadsheetKind::Xlsx, "Book");
  ASSERT_TRUE(read.ok) << read.error;
  const auto& back = read.document.get("sheets")->asArray().at(0).get("cells")->asArray();
  ASSERT_EQ(back.size(), std::size(texts));
  for (std::size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].asArray().at(2).get("v")->asString(), texts[i]) << "text " << i;
  }
}

}  // namespace
}  // namespace tavro::formats
