/*
 * Assembles small XLSX and ODS packages in memory by joining caller-supplied XML fragments into
 * fixed skeletons and handing the named parts to storedZip. xlsxBytes grows the workbook part and
 * its relationships side by side while it walks the sheets, so that both agree on ids and paths;
 * odsBytes needs one content part and perhaps a settings part. Optional parts are added only when
 * their fragment is non-empty. Fragments go in unescaped, so a caller must escape characters such
 * as & itself.
 */
#include "spreadsheet_fixture.hpp"

#include "zip_fixture.hpp"

namespace tavro::formats::testing {
namespace {

std::string asText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves twice: as the namespace bound to the r prefix, and as the stem of relationship types, so
// kRel plus "/worksheet" names a worksheet relationship.
const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

}  // namespace

std::string xlsxBytes(const XlsxParts& parts) {
  std::vector<FixtureEntry> entries;
  entries.push_back(
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
  entries.push_back(
      {"_rels/.rels",
       std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                   "relationships\"><Relationship Id=\"rId1\" Type=\"") +
           kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
  std::string workbook = std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
                         "\">" + parts.workbookPr + "<sheets>";
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (std::size_t i = 0; i < parts.sheets.size(); ++i) {
    const auto& sheet = parts.sheets[i];
    // One counter, starting at 1, feeds the sheetId, the relationship id and the part name. A
    // chart in second place thus becomes rIdS2 and chartsheets/sheet2.xml, whatever kind the first
    // sheet is.
    const std::string n = std::to_string(i + 1);
    workbook += "<sheet name=\"" + sheet.name + "\" sheetId=\"" + n + "\" r:id=\"rIdS" + n + "\"" +
                (sheet.state.empty() ? "" : " state=\"" + sheet.state + "\"") + "/>";
    const std::string kind = sheet.chart ? "chartsheet" : "worksheet";
    const std::string part = (sheet.chart ? "chartsheets/sheet" : "worksheets/sheet") + n + ".xml";
    // The target is relative to the workbook's folder, hence no xl/ here, while the archive entry
    // below carries it.
    rels += "<Relationship Id=\"rIdS" + n + "\" Type=\"" + kRel + "/" + kind + "\" Target=\"" +
            part + "\"/>";
    entries.push_back({"xl/" + part, std::string("<") + kind + " xmlns=\"" + kMain +
                                         "\">" + sheet.before + "<sheetData>" + sheet.sheetData +
                                         "</sheetData>" + sheet.after + "</" +
                                         kind + ">"});
  }
  workbook += "</sheets>" + parts.definedNames + "</workbook>";
  if (!parts.sharedStrings.empty()) {
    // This target is absolute from the package root, unlike the relative ones for sheets and
    // styles; both forms lead into xl/.
    rels += std::string("<Relationship Id=\"rIdSS\" Type=\"") + kRel +
            "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>";
    entries.push_back({"xl/sharedStrings.xml", std::string("<sst xmlns=\"") + kMain + "\">" +
                                                   parts.sharedStrings + "</sst>"});
  }
  if (!parts.styles.empty()) {
    rels += std::string("<Relationship Id=\"rIdST\" Type=\"") + kRel +
            "/styles\" Target=\"styles.xml\"/>";
    entries.push_back({"xl/styles.xml", parts.styles});
  }
  rels += "</Relationships>";
  // These two come last because their strings are complete only after the sheets and optional
  // parts have been walked.
  entries.push_back({"xl/workbook.xml", workbook});
  entries.push_back({"xl/_rels/workbook.xml.rels", rels});
  return asText(storedZip(entries));
}

std::string odsBytes(const std::string& tables) {
  // Empty fragments leave out both the automatic styles element and settings.xml.
  return odsBytes(tables, "", "");
}

std::string odsBytes(const std::string& tables, const std::string& automaticStyles,
                     const std::string& settings) {
  // Declared on the root of both content.xml and settings.xml, so a fragment may use these
  // prefixes in either part.
  const std::string namespaces =
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
      "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
      "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" "
      "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\"";
  const std::string content =
      "<office:document-content " + namespaces + ">" +
      (automaticStyles.empty() ? "" : "<office:automatic-styles>" + automaticStyles + "</office:automatic-styles>") +
      "<office:body><office:spreadsheet>" + tables +
      "</office:spreadsheet></office:body></office:document-content>";
  // OpenDocument wants mimetype as the first entry of the package, so keep it at the head of this
  // list.
  std::vector<FixtureEntry> entries = {
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
      {"content.xml", content},
      {"META-INF/manifest.xml", "<manifest:manifest/>"}};
  if (!settings.empty())
    entries.push_back({"settings.xml", "<office:document-settings " + namespaces + "><office:settings>" +
                                           settings + "</office:settings></office:document-settings>"});
  return asText(storedZip(entries));
}

}  // namespace tavro::formats::testing
