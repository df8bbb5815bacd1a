/*
 * Exports small JSON workbooks to ODS and checks the result from the outside in: the raw first
 * bytes of the package, single entries pulled out by name, and a full read back through the
 * importer. Sheet lists pass through document(), which wraps them as a workbook; exportOds turns
 * that into r.bytes, and a failed export stops a test before it looks at them. The last case feeds
 * in something that is no workbook and expects a refusal.
 */
#include "tavro/formats/ods_export.hpp"

#include <gtest/gtest.h>

#include "tavro/formats/archive_check.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/model/json_text.hpp"
#include "zip_entry_reader.hpp"

namespace tavro::formats {
namespace {

using model::JsonValue;

// sheetsJson is spliced in as it stands, so it must be a whole JSON array. Text that does not
// parse fails the test but still yields a default value, so the caller runs on.
JsonValue document(const char* sheetsJson) {
  auto parsed = model::parseJson(std::string(R"({"title":"Book","sheets":)") + sheetsJson + "}");
  EXPECT_TRUE(parsed.has_value());
  return parsed.value_or(JsonValue());
}

TEST(OdsExport, PackageStartsWithTheStoredMimetype) {
  const ExportResult r = exportOds(document(R"([{"name":"S","cells":[[0,0,{"v":1}]]}])"));
  ASSERT_TRUE(r.ok) << r.error;
  // The local header of the first entry: name "mimetype", method 0 (stored), then the text.
  ASSERT_GT(r.bytes.size(), 38u + 46u);
  EXPECT_EQ(r.bytes.substr(0, 4), std::string("PK\x03\x04", 4));
  // The two-byte method field starts at offset 8; the entry name follows the 30 fixed bytes of the
  // header.
  EXPECT_EQ(r.bytes[8], 0);
  EXPECT_EQ(r.bytes[9], 0);
  EXPECT_EQ(r.bytes.substr(30, 8), "mimetype");
  EXPECT_NE(r.bytes.find("mimetypeapplication/vnd.oasis.opendocument.spreadsheet"),
            std::string::npos);
  const auto* data = reinterpret_cast<const std::uint8_t*>(r.bytes.data());
  // An empty result means the check raised no objection.
  EXPECT_FALSE(checkWorkbookArchive({data, r.bytes.size()}, "ods").has_value());
  EXPECT_TRUE(testing::zipEntry(r.bytes, "content.xml").has_value());
  EXPECT_TRUE(testing::zipEntry(r.bytes, "META-INF/manifest.xml").has_value());
}

TEST(OdsExport, PicturesAreStoredAsTheirBytes) {
  // A 1 × 1 PNG as a picture object: the archive holds the decoded bytes, which the archive
  // check accepts.
  const ExportResult r = exportOds(document(
      R"([{"name":"S","cells":[],"objects":[{"id":"p","type":"image","anchor":{"row":0,"col":0},)"
      R"("src":"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="}]}])"));
  ASSERT_TRUE(r.ok) << r.error;
  const auto picture = testing::zipEntry(r.bytes, "Pictures/tavro-1.png");
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(picture->size(), 70u);
  const auto* data = reinterpret_cast<const std::uint8_t*>(r.bytes.data());
  EXPECT_FALSE(checkWorkbookArchive({data, r.bytes.size()}, "ods").has_value());
}

TEST(OdsExport, ReadsBackThroughTheImporter) {
  const ExportResult r = exportOds(document(R"~([
    {"name":"Data","cells":[[0,0,{"v":2}],[1,0,{"v":"x \"y\""}],[2,0,{"v":true}],
      [0,1,{"f":"=SUM(A1,'Other One'!A1)"}],[1,1,{"v":45658.25,"s":{"numFormat":"date"}}],
      [300000,3,{"v":"far"}]]},
    {"name":"Other One","cells":[[0,0,{"v":5}]]}])~"));
  ASSERT_TRUE(r.ok) << r.error;
  ImportOptions options;
  // No input cell holds 7: it is the result of =SUM(A1,'Other One'!A1), 2 + 5, and is looked for
  // beside the formula.
  options.keepSavedFormulaValues = true;
  const ImportResult back = importSpreadsheet(r.bytes, SpreadsheetKind::Ods, "Book", options);
  ASSERT_TRUE(back.ok) << back.error;
  const std::string text = model::writeJson(back.document, false);
  // Fragments that stop before the closing brace leave room for style fields after the value.
  for (const char* expected : {R"([0,0,{"v":2}])", R"([1,0,{"v":"x \"y\"")",
                               R"([2,0,{"v":true}])", R"~("f":"=SUM(A1,'Other One'!A1)")~",
                               R"("v":7)", "45658.25", R"([300000,3,{"v":"far")"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

TEST(OdsExport, RefusesWhatIsNotAWorkbook) {
  EXPECT_FALSE(exportOds(JsonValue(3.0)).ok);
}

}  // namespace
}  // namespace tavro::formats
