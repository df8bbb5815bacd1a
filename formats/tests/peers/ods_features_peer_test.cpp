// Sheet features of an ODS file we write, read by LibreOffice and saved again in its own
// form: the filter, the validation rules, a comment, a chart and the page layout must be
// there in what it writes, so a person who opens our file in LibreOffice keeps them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../zip_entry_reader.hpp"
#include "peer_tools.hpp"
#include "tavro/formats/ods_export.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::formats {
namespace {

constexpr const char* kWorkbook =
    R"~({"schema":"tavro.calculate.workbook","formatVersion":1,"title":"Class","sheets":[
 {"id":"s1","name":"Marks","cells":[[0,0,{"v":"Name"}],[0,1,{"v":"Score"}],[1,0,{"v":"Ana"}],[1,1,{"v":7}],
   [2,0,{"v":"Ivo"}],[2,1,{"v":3}],[3,0,{"v":"Eva"}],[3,1,{"v":9}]],
  "autoFilter":{"range":{"minRow":0,"maxRow":3,"minCol":0,"maxCol":1},
    "criteria":{"1":{"type":"condition","operator":"greater","value":"5"},"0":{"type":"values","allowed":["string:Ana","string:Eva"]}}},
  "dataValidations":[
    {"range":{"minRow":1,"maxRow":3,"minCol":1,"maxCol":1},"type":"whole","operator":"between","formula1":"0","formula2":"10",
     "errorTitle":"Score","errorMessage":"Whole numbers 0 to 10","showErrorMessage":true},
    {"range":{"minRow":1,"maxRow":3,"minCol":2,"maxCol":2},"type":"list","source":"=Lists!A1:A3"}],
  "comments":[{"row":1,"col":0,"text":"Ask about homework <soon>","author":"Teacher"}],
  "charts":[{"id":"c1","type":"column","title":"Scores","sourceSheetId":"s1",
    "sourceRange":{"minRow":0,"maxRow":3,"minCol":0,"maxCol":1},"anchor":{"row":5,"col":3,"offsetX":0,"offsetY":0}}],
  "pageLayout":{"orientation":"landscape","paperSize":"A4","printGridlines":true,
    "printAreas":[{"minRow":0,"maxRow":3,"minCol":0,"maxCol":1}],"repeatRows":{"start":0,"end":0},
    "footer":{"left":"","center":"Page &P of &N","right":""}}},
 {"id":"s2","name":"Lists","cells":[[0,0,{"v":"present"}],[1,0,{"v":"absent"}],[2,0,{"v":"late"}]]}]})~";

class OdsFeaturesPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tavro-ods-features-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "ours");
    const auto document = model::parseJson(kWorkbook);
    ASSERT_TRUE(document.has_value());
    const ExportResult exported = exportOds(*document);
    ASSERT_TRUE(exported.ok) << exported.error;
    book_ = (dir_ / "ours" / "class.ods").string();
    std::ofstream(book_, std::ios::binary) << exported.bytes;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::string book_;
};

TEST_F(OdsFeaturesPeer, LibreOfficeKeepsFilterValidationCommentChartAndPageLayout) {
  const auto soffice = testing::findProgram("soffice");
  if (!soffice) GTEST_SKIP() << "soffice (LibreOffice) is not installed; peer check skipped";
  const std::string profile = "file://" + (dir_ / "profile").string();
  const std::string out = (dir_ / "lo").string();
  ASSERT_EQ(testing::runProgram({*soffice, "--headless", "--norestore",
                                 "-env:UserInstallation=" + profile, "--convert-to", "ods",
                                 "--outdir", out, book_}),
            0);
  const auto saved = testing::readTextFile(out + "/class.ods");
  ASSERT_TRUE(saved.has_value()) << "LibreOffice wrote no file";
  const auto content = testing::zipEntry(*saved, "content.xml");
  const auto styles = testing::zipEntry(*saved, "styles.xml");
  ASSERT_TRUE(content && styles);
  const auto has = [](const std::string& xml, const std::string& text) {
    return xml.find(text) != std::string::npos;
  };
  // The filter: its range, buttons, and both conditions.
  EXPECT_TRUE(
      has(*content,
          R"(table:target-range-address="Marks.A1:Marks.B4" table:display-filter-buttons="true")"))
      << *content;
  EXPECT_TRUE(has(*content, R"(table:value="5" table:operator="&gt;" table:field-number="1")"));
  EXPECT_TRUE(has(
      *content,
      R"(<table:filter-set-item table:value="Ana"/><table:filter-set-item table:value="Eva"/>)"));
  // Both validation rules with their conditions and the error message.
  EXPECT_TRUE(has(*content, "of:cell-content-is-whole-number() and cell-content-is-between(0,10)"));
  EXPECT_TRUE(has(*content, "of:cell-content-is-in-list([$Lists.A1:.A3])"));
  EXPECT_TRUE(has(*content, "<text:p>Whole numbers 0 to 10</text:p>"));
  // The comment with its author and text.
  EXPECT_TRUE(has(*content, "<dc:creator>Teacher</dc:creator>"));
  EXPECT_TRUE(has(*content, "Ask about homework &lt;soon&gt;"));
  // The chart stays an embedded chart over the sheet's cells.
  // (LibreOffice lists the chart's parts: categories, label and values.)
  EXPECT_TRUE(has(*content,
                  "<draw:object draw:notify-on-update-of-ranges=\"Marks.A2:Marks.A4 "
                  "Marks.B1:Marks.B1 Marks.B2:Marks.B4\""));
  const auto chart = testing::zipEntry(*saved, "Object 1/content.xml");
  ASSERT_TRUE(chart.has_value());
  EXPECT_TRUE(has(*chart, R"(chart:class="chart:bar")"));
  EXPECT_TRUE(has(*chart, R"(chart:values-cell-range-address="Marks.B2:Marks.B4")"));
  EXPECT_TRUE(has(*chart, "<text:p>Scores</text:p>"));
  // Page layout: orientation, printed grid, print range, title row and footer fields.
  EXPECT_TRUE(has(*styles, R"(style:print-orientation="landscape")"));
  EXPECT_TRUE(has(*styles, "grid"));
  EXPECT_TRUE(has(*styles, "<text:page-number>"));
  EXPECT_TRUE(has(*styles, "<text:page-count>"));
  EXPECT_TRUE(has(*content, R"(table:print-ranges="Marks.A1:Marks.B4")"));
  EXPECT_TRUE(has(*content, "<table:table-header-rows>"));
}

}  // namespace
}  // namespace tavro::formats
