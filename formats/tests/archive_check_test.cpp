/*
 * Tests checkWorkbookArchive on small archives built in memory by storedZip. Each test starts from
 * a minimal set of entries for a format, changes one aspect, and compares the returned message;
 * nullopt means the archive was accepted.
 */
#include "tavro/formats/archive_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zip_fixture.hpp"

namespace tavro::formats {
namespace {

using testing::FixtureEntry;
using testing::storedZip;

const std::string kOdsMime = "application/vnd.oasis.opendocument.spreadsheet";

// A complete ods archive whose mimetype can be replaced, so that a test can spoil that one entry
// alone.
std::vector<FixtureEntry> odsEntries(std::string mimetype = kOdsMime) {
  return {{"mimetype", std::move(mimetype)},
          {"content.xml", "<office:document-content/>"},
          {"META-INF/manifest.xml", "<manifest:manifest/>"}};
}

std::optional<std::string> check(const std::vector<FixtureEntry>& entries,
                                 std::string_view format) {
  const auto bytes = storedZip(entries);
  return checkWorkbookArchive(bytes, format);
}

TEST(ArchiveCheck, AcceptsMinimalArchivesOfEachFormat) {
  EXPECT_EQ(check(odsEntries(), "ods"), std::nullopt);
  EXPECT_EQ(
      check({{"[Content_Types].xml", "<Types/>"}, {"_rels/.rels", "<Relationships/>"}}, "xlsx"),
      std::nullopt);
  EXPECT_EQ(
      check({{"manifest.json", "{}"}, {"workbook.json", "{}"}, {"creation-evidence.json", "{}"}},
            "tcalc"),
      std::nullopt);
}

struct MissingCase {
  std::string format;
  std::vector<FixtureEntry> entries;
  std::string message;
};

TEST(ArchiveCheck, ReportsTheFirstMissingEntryInOrder) {
  // Some cases lack more than one entry, which is what fixes the order: the first has neither
  // mimetype nor content.xml and must report mimetype.
  const std::vector<MissingCase> cases = {
      {"ods", {{"META-INF/manifest.xml", ""}}, "The ods file is missing mimetype."},
      {"ods", {{"mimetype", kOdsMime}}, "The ods file is missing content.xml."},
      {"xlsx", {{"_rels/.rels", ""}}, "The xlsx file is missing [Content_Types].xml."},
      {"tcalc",
       {{"manifest.json", "{}"}, {"creation-evidence.json", "{}"}},
       "The tcalc file is missing workbook.json."},
      {"tcalc",
       {{"manifest.json", "{}"}, {"workbook.json", "{}"}},
       "The tcalc file is missing creation-evidence.json."},
      {"csv", {{"manifest.json", "{}"}}, "Unknown workbook format."},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.entries, c.format), c.message) << c.message;
}

TEST(ArchiveCheck, OdsMimetypeMustMatchExactly) {
  // The near misses include a trailing newline, a leading space and long trailing padding, so
  // neither trimming nor a prefix comparison would pass.
  for (const std::string& bad :
       {kOdsMime + "\n", " " + kOdsMime, std::string("application/vnd.oasis.opendocument.text"),
        kOdsMime + std::string(200, ' ')}) {
    EXPECT_EQ(check(odsEntries(bad), "ods"), "This is not an OpenDocument spreadsheet.");
  }
}

TEST(ArchiveCheck, EntryCountLimitIs4096) {
  std::vector<FixtureEntry> entries = {
      {"manifest.json", "{}"}, {"workbook.json", "{}"}, {"creation-evidence.json", "{}"}};
  // Fills up to exactly the limit, which must still be accepted. The current size makes each name
  // unique, starting with m/3.
  while (entries.size() < kMaxArchiveEntries)
    entries.push_back({"m/" + std::to_string(entries.size()), ""});
  EXPECT_EQ(check(entries, "tcalc"), std::nullopt);
  entries.push_back({"one-more", ""});
  EXPECT_EQ(check(entries, "tcalc"), "The workbook archive has too many entries.");
}

TEST(ArchiveCheck, DeclaredExpandedSizeIsCapped) {
  auto entries = odsEntries();
  std::uint64_t small = 0;
  for (const auto& e : entries) small += e.data.size();
  // What is left of the budget after the real contents of the three ods entries.
  const auto rest = static_cast<std::uint32_t>(kMaxExpandedBytes - small);
  entries.push_back({"a", "", rest / 2});
  // Taking the remainder instead of halving again keeps an odd byte: 7 splits into 3 and 4. Both
  // entries have empty data, so the limit is reached by declared sizes alone, and the single byte
  // added afterwards exceeds it.
  entries.push_back({"b", "", rest - rest / 2});
  EXPECT_EQ(check(entries, "ods"), std::nullopt);
  entries.push_back({"c", "x"});
  EXPECT_EQ(check(entries, "ods"), "The expanded workbook archive is too large.");
}

TEST(ArchiveCheck, RefusesOversizeInputAndNonArchives) {
  // One byte over the limit and all zeros, so it is no archive either; the expected message shows
  // that size is checked first.
  const std::vector<std::uint8_t> big(kMaxArchiveBytes + 1, 0);
  EXPECT_EQ(checkWorkbookArchive(big, "tcalc"), "This build supports files up to 64 MB.");
  const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  const auto result = checkWorkbookArchive(text, "tcalc");
  ASSERT_TRUE(result.has_value());
  // For input that is not an archive only the presence of a message is required, not its wording.
  EXPECT_FALSE(result->empty());
  EXPECT_TRUE(checkWorkbookArchive({}, "tcalc").has_value());
}

}  // namespace
}  // namespace tavro::formats
