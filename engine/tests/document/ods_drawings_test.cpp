// Drawings and charts as the ODS writer stores them: frames at their anchor cells, pictures and
// chart objects as package parts, and formatted text read without running anything.
#include <gtest/gtest.h>

#include <string>

#include "document/ods_drawings.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/document/ods_export.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::document {
namespace {

// A 1 × 1 PNG.
constexpr const char* kPng =
    "data:image/"
    "png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg"
    "==";

// An exported package with its main part at hand. If content.xml is missing, content stays empty
// and every search for a non-empty text fails.
struct Built {
  OdsBuild ods;
  std::string content;
  [[nodiscard]] bool has(const std::string& text) const {
    return content.find(text) != std::string::npos;
  }
  // The pointer leads into this object's own list of parts, so the Built must outlive it; null
  // means that no part has that name.
  [[nodiscard]] const PackagePart* part(const std::string& name) const {
    for (const auto& p : ods.parts)
      if (p.name == name) return &p;
    return nullptr;
  }
  [[nodiscard]] std::string warnings() const {
    std::string all;
    for (const auto& w : ods.warnings) all += w + "\n";
    return all;
  }
};

// Exports a workbook with one sheet, Data, whose A1:C3 holds a header row (k, a, b) and the rows x
// and y. The features text is spliced into the sheet's JSON as further members, so it must be
// valid there without a leading comma. Pictures pair the id of a chart or object with an image
// already drawn for it.
Built build(const std::string& features, const std::vector<OdsPicture>& pictures = {}) {
  model::WorkbookModel wb;
  const auto loaded = wb.load(
      R"({"sheets":[{"id":"s1","name":"Data","cells":[[0,0,{"v":"k"}],[0,1,{"v":"a"}],[0,2,{"v":"b"}],)"
      R"([1,0,{"v":"x"}],[1,1,{"v":1}],[1,2,{"v":2}],[2,0,{"v":"y"}],[2,1,{"v":3}],[2,2,{"v":4}]],)" +
      features + "}]}");
  EXPECT_TRUE(loaded.ok) << loaded.failure;
  calc::CalculationEngine engine(&wb);
  // The content is filled in afterwards, because it is looked up among the parts this call
  // produces.
  Built b{buildOdsParts(wb, engine, pictures), {}};
  EXPECT_TRUE(b.ods.ok) << b.ods.error;
  if (const PackagePart* c = b.part("content.xml")) b.content = c->bytes;
  return b;
}

// The source range is zero-based and inclusive, so it covers A1:C3 of the test sheet. Extra
// members go inside the chart object and must start with a comma.
std::string chart(const std::string& type, const std::string& extra = "") {
  return R"("charts":[{"id":"c1","type":")" + type +
         R"(","sourceSheetId":"s1","sourceRange":{"minRow":0,"maxRow":2,"minCol":0,"maxCol":2},"anchor":{"row":4,"col":1,"offsetX":0,"offsetY":0})" +
         extra + "}]";
}

TEST(OdsDrawings, EditableChartIsAnEmbeddedObjectLinkedToItsSource) {
  const Built b = build(chart("column", R"(,"title":"Marks & more")"));
  // The frame names the whole source range, which lets the office program that opens the file
  // redraw the chart when those cells change.
  EXPECT_TRUE(b.has(
      R"(<draw:object draw:notify-on-update-of-ranges="Data.A1:Data.C3" xlink:href="./Object 1")"));
  const PackagePart* object = b.part("Object 1/content.xml");
  ASSERT_NE(object, nullptr);
  // The first row supplies series names and the first column categories, which leaves B2:B3 as the
  // values of the first series, labelled by B1. The ampersand of the title has to arrive escaped,
  // or the XML would be broken.
  for (const char* expected :
       {R"(chart:class="chart:bar")", "<chart:title><text:p>Marks &amp; more</text:p>",
        R"(chart:values-cell-range-address="Data.B2:Data.B3" chart:label-cell-address="Data.B1")",
        R"(<chart:categories table:cell-range-address="Data.A2:Data.A3"/>)",
        R"(draw:fill-color="#4A90A4")"})
    EXPECT_NE(object->bytes.find(expected), std::string::npos) << expected;
  // The manifest lists the object's folder, with its trailing slash, under the chart media type.
  const PackagePart* manifest = b.part("META-INF/manifest.xml");
  ASSERT_NE(manifest, nullptr);
  EXPECT_NE(
      manifest->bytes.find(
          R"(manifest:full-path="Object 1/" manifest:version="1.3" manifest:media-type="application/vnd.oasis.opendocument.chart")"),
      std::string::npos);
}

TEST(OdsDrawings, ChartsThatCannotBeEditedBecomeTheirSnapshotOrAreDropped) {
  // A pie with two series has no editable form: its snapshot is written as a picture.
  const Built pie = build(chart("pie"), {{"c1", kPng}});
  // No chart object may be left beside the picture, or the package would hold both forms.
  EXPECT_EQ(pie.part("Object 1/content.xml"), nullptr);
  ASSERT_NE(pie.part("Pictures/tavro-1.png"), nullptr);
  EXPECT_TRUE(pie.part("Pictures/tavro-1.png")->base64);
  EXPECT_TRUE(pie.has(R"(<draw:image xlink:href="Pictures/tavro-1.png")"));
  EXPECT_NE(pie.warnings().find("1 advanced chart(s) exported as static images"),
            std::string::npos);
  // No picture is passed this time, so there is nothing to fall back on: the chart is left out and
  // a warning counts it. The export itself still succeeds, as build checks.
  const Built stacked = build(chart("scatter"));
  EXPECT_FALSE(stacked.has("draw:object"));
  EXPECT_NE(stacked.warnings().find("1 chart(s) could not be rendered for export"),
            std::string::npos);
}

TEST(OdsDrawings, ShapesPicturesAndTextBoxes) {
  // The first picture asks for 5 pixels and is raised to 20; at 96 pixels to the inch that is 20 /
  // 96 * 2.54 = 0.529 cm, and its offset of 96 pixels is 2.540 cm. Only "v" has a drawn picture
  // passed in, matched by its id. The WebP image takes no picture number, so "v" becomes tavro-2.
  const Built b = build(
      std::string(R"("objects":[)") + R"({"id":"p","type":"image","src":")" + kPng +
          R"(","anchor":{"row":1,"col":1,"offsetX":96,"offsetY":0},"width":5,"height":5},)"
          R"({"id":"r","type":"shape","shape":"roundedRectangle","fillColor":"#ff0000","lineStyle":"dashed","anchor":{"row":6,"col":0}},)"
          R"({"id":"s","type":"shape","shape":"star","fillType":"none","anchor":{"row":6,"col":3}},)"
          R"({"id":"h","type":"shape","shape":"heart","anchor":{"row":6,"col":5}},)"
          R"({"id":"w","type":"image","src":"data:image/webp;base64,UklGRg==","anchor":{"row":8,"col":0}},)"
          R"({"id":"v","type":"qr","src":"data:image/svg+xml;charset=utf-8,%3Csvg%3E","anchor":{"row":8,"col":3}},)"
          R"({"id":"l","type":"line","lineKind":"arrow","anchor":{"row":9,"col":0},"width":96,"height":24},)"
          R"({"id":"t","type":"text","text":"one\ntwo <x>","anchor":{"row":10,"col":0}}])",
      {{"v", kPng}});
  // The SVG code came drawn as PNG from the editor.
  EXPECT_NE(b.part("Pictures/tavro-2.png"), nullptr);
  // Picture sizes are kept between 20 and 3,000 pixels; offsets are centimetres from the cell.
  EXPECT_TRUE(b.has(
      R"(svg:width="0.529cm" svg:height="0.529cm" svg:x="2.540cm" svg:y="0.000cm"><draw:image xlink:href="Pictures/tavro-1.png")"));
  EXPECT_TRUE(b.has(R"(draw:corner-radius="0.18cm")"));
  EXPECT_TRUE(b.has(R"(draw:stroke="dash" draw:stroke-dash="TavroDash")"));
  // The star is a polygon of ten points, outer and inner in turn, drawn in a box of 100 by 100
  // units whatever the size of the shape.
  EXPECT_TRUE(b.has(
      R"(svg:viewBox="0 0 100 100" draw:points="50,0 61,35 98,35 68,57 79,95 50,72 21,95 32,57 2,35 39,35")"));
  EXPECT_TRUE(b.has(R"(draw:marker-end="TavroArrow")"));
  // A line break in the text starts a new paragraph, and angle brackets are escaped so that they
  // cannot be taken for markup.
  EXPECT_TRUE(
      b.has("<draw:text-box><text:p>one</text:p><text:p>two &lt;x&gt;</text:p></draw:text-box>"));
  // The heart and the WebP picture have no form here.
  EXPECT_NE(b.warnings().find("2 unsupported drawing object(s)"), std::string::npos);
}

TEST(OdsDrawings, RichTextIsReadWithoutScriptsOrMarkup) {
  // The input makes three paragraphs: the p element, the div, and the loose inline elements after
  // it. Within a paragraph a new run starts where the formatting changes, so the first splits into
  // "Bold ", "both" and " plain".
  const auto paragraphs = richParagraphs(
      "<p><b>Bold <i>both</i></b> plain</p><script>alert(1)</script><!-- note --><div>x &lt;y&gt; "
      "&#9786; &#xD800; &bogus;</div>"
      "<span style=\"text-decoration: "
      "underline\">u</span><br><svg><text>hidden</text></svg><s>gone?</s>");
  // The counts are asserted first because the checks below index straight into the lists.
  ASSERT_EQ(paragraphs.size(), 3u);
  ASSERT_EQ(paragraphs[0].size(), 3u);
  EXPECT_EQ(paragraphs[0][0].text, "Bold ");
  EXPECT_TRUE(paragraphs[0][0].bold);
  EXPECT_TRUE(paragraphs[0][1].bold && paragraphs[0][1].italic);
  EXPECT_FALSE(paragraphs[0][2].bold);
  // Entities are decoded (an invalid code point is kept as text); scripts and comments vanish.
  EXPECT_EQ(paragraphs[1][0].text, "x <y> \u263A &#xD800; &bogus;");
  // A br is a run of its own, shown here as a bar. The text inside the svg element must not appear
  // between the bar and "gone?".
  std::string last;
  for (const RichRun& r : paragraphs[2]) last += r.lineBreak ? "|" : r.text;
  EXPECT_EQ(last, "u|gone?");
  // Underline comes from the style attribute and strike from the s element, so both ways of
  // formatting are read.
  EXPECT_TRUE(paragraphs[2][0].underline);
  EXPECT_TRUE(paragraphs[2].back().strike);
}

}  // namespace
}  // namespace tavro::document
