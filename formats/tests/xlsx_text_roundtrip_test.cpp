// Texts keep every character through XLSX export and import: a NUL is not the end of the text,
// and a text that looks like an escape stays as typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/formats/xlsx_export.hpp"
#include "text_column_document.hpp"

namespace tavro::formats {
namespace {

TEST(XlsxTextRoundTrip, ControlCharactersAndLiteralEscapesSurvive) {
  const std::vector<std::string> texts = {std::string("a\0b", 3),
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
  const ExportResult written = exportXlsx(testing::textColumnDocument(texts));
  ASSERT_TRUE(written.ok) << written.error;
  const ImportResult read = importSpreadsheet(written.bytes, SpreadsheetKind::Xlsx, "Book");
  ASSERT_TRUE(read.ok) << read.error;
  const auto& back = read.document.get("sheets")->asArray().at(0).get("cells")->asArray();
  ASSERT_EQ(back.size(), texts.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].asArray().at(2).get("v")->asString(), texts[i]) << "text " << i;
  }
}

// Formula text is an escaped string of the format too: a NUL inside a text of the formula is
// kept, and a literal escape inside one stays as typed.
TEST(XlsxTextRoundTrip, FormulaTextsKeepNulAndLiteralEscapes) {
  const std::vector<std::string> formulas = {"=\"a" + std::string("\0", 1) + "b\"",
                                             "=LEN(\"x" + std::string("\0", 1) + "y\")",
                                             "=\"_x0041_\"&\"_X00e9_\"", "=\"x_y\"&\"_x12_\""};
  // The text column's records, each turned into a formula record.
  model::JsonValue document = testing::textColumnDocument(formulas);
  model::JsonObject& sheet = document.asObject().find("sheets")->asArray().at(0).asObject();
  for (model::JsonValue& cell : sheet.find("cells")->asArray()) {
    model::JsonObject& record = cell.asArray().at(2).asObject();
    record.set("f", *record.find("v"));
    record.erase("v");
  }
  const ExportResult written = exportXlsx(document);
  ASSERT_TRUE(written.ok) << written.error;
  const ImportResult read = importSpreadsheet(written.bytes, SpreadsheetKind::Xlsx, "Book");
  ASSERT_TRUE(read.ok) << read.error;
  const auto& back = read.document.get("sheets")->asArray().at(0).get("cells")->asArray();
  ASSERT_EQ(back.size(), formulas.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    const model::JsonValue* f = back[i].asArray().at(2).get("f");
    ASSERT_NE(f, nullptr) << "formula " << i;
    EXPECT_EQ(f->asString(), formulas[i]) << "formula " << i;
  }
}

}  // namespace
}  // namespace tavro::formats
