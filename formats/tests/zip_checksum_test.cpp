// Entries whose bytes do not match their recorded CRC-32 are refused, never read as if stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet_fixture.hpp"
#include "tavro/formats/archive_check.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "zip_fixture.hpp"

namespace tavro::formats {
namespace {

// The fixtures store entries uncompressed, so a value can be changed in place.
std::string changed(std::string bytes, const std::string& from, const std::string& to) {
  // Replaces the first occurrence. Both texts must have the same length, because the archive
  // records sizes and offsets that are not updated. A text that is not found is reported, and then
  // replace() throws at npos.
  const auto at = bytes.find(from);
  EXPECT_NE(at, std::string::npos);
  bytes.replace(at, from.size(), to);
  return bytes;
}

const std::string kSheet = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";

TEST(ZipChecksum, AChangedByteOfAStoredSheetIsRefused) {
  const std::string good = testing::xlsxBytes({{{"Sheet1", kSheet}}});
  // The untouched archive must import first, so the refusal below can come only from the changed
  // byte.
  ASSERT_TRUE(importSpreadsheet(good, SpreadsheetKind::Xlsx, "Book").ok);
  const auto result =
      importSpreadsheet(changed(good, "<v>1</v>", "<v>7</v>"), SpreadsheetKind::Xlsx, "Book");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "Damaged ZIP entry (checksum mismatch): xl/worksheets/sheet1.xml");
}

// The changed end tag would also fail as XML. Expecting the checksum message fixes which of the
// two errors the user sees.
TEST(ZipChecksum, DamageThatBreaksTheXmlIsNamedAsDamage) {
  const std::string good = testing::xlsxBytes({{{"Sheet1", kSheet}}});
  const auto result =
      importSpreadsheet(changed(good, "<v>1</v>", "<v>1</x>"), SpreadsheetKind::Xlsx, "Book");
  EXPECT_EQ(result.error, "Damaged ZIP entry (checksum mismatch): xl/worksheets/sheet1.xml");
}

TEST(ZipChecksum, OdsContentAndMimetypeAreChecked) {
  const std::string good = testing::odsBytes(
      "<table:table table:name=\"S\"><table:table-row><table:table-cell "
      "office:value-type=\"float\" "
      "office:value=\"1\"/></table:table-row></table:table>");
  ASSERT_TRUE(importSpreadsheet(good, SpreadsheetKind::Ods, "Book").ok);
  EXPECT_EQ(importSpreadsheet(changed(good, "office:value=\"1\"", "office:value=\"7\""),
                              SpreadsheetKind::Ods, "Book")
                .error,
            "Damaged ZIP entry (checksum mismatch): content.xml");

  // Here the archive check is called directly, without an import, so placeholder XML is enough for
  // the other entries.
  auto entries = std::vector<testing::FixtureEntry>{
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
      {"content.xml", "<x/>"},
      {"META-INF/manifest.xml", "<m/>"}};
  auto bytes = testing::storedZip(entries);
  std::string text(bytes.begin(), bytes.end());
  ASSERT_EQ(checkWorkbookArchive(bytes, "ods"), std::nullopt);
  // The first match lies in the stored mimetype data, and swapping one letter keeps the sizes
  // right.
  text[text.find("application/")] = 'A';
  EXPECT_EQ(checkWorkbookArchive({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                 "ods"),
            "Damaged ZIP entry (checksum mismatch): mimetype");
}

}  // namespace
}  // namespace tavro::formats
