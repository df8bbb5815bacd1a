/*
 * Drives the write_workbook command through a real CommandRouter and checks both the reply and the
 * bytes left on disk. A test puts files in a random temporary folder, registers a path in the
 * shared EditorState to get a token, and dispatches base64 bytes or document text under that
 * token. The token's entry carries the fingerprint of the file as it was at registration, so the
 * order of write() and token() decides whether a later command meets a conflict.
 */
#include "tavro/host/files/workbook_write.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <random>
#include <string>

#include "tavro/host/command_router.hpp"
#include "tavro/host/evidence/ed25519.hpp"
#include "tavro/host/file_tokens.hpp"
#include "tavro/host/files/workbook_open.hpp"
#include "tavro/host/worker_pool.hpp"
#include "zip_fixture.hpp"

namespace tavro::host::files {
namespace {
namespace fs = std::filesystem;
using formats::testing::FixtureEntry;

// The manifest and evidence entries are bare objects, so two packages differ only by the workbook
// text. The tests rely on equal text giving equal bytes: they build the package again to compare
// it with the file.
std::string package(const std::string& workbook) {
  const auto zip = formats::testing::storedZip({FixtureEntry{"manifest.json", "{}"},
                                                FixtureEntry{"workbook.json", workbook},
                                                FixtureEntry{"creation-evidence.json", "{}"}});
  return std::string(zip.begin(), zip.end());
}

std::string base64(const std::string& bytes) {
  return evidence::encodeBase64(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string readText(const fs::path& path) {
  return readWorkbookBytes(path);
}

class WorkbookWriteTest : public ::testing::Test {
 protected:
  // canonical() resolves links in the temporary path itself, so a link met by the command is one
  // that a test made on purpose.
  void SetUp() override {
    root_ = fs::canonical(fs::temp_directory_path()) /
            ("tavro-write-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_);
    // There is no event loop here, so a main-thread task runs at once on the thread that posts it.
    router_.emplace(pool_, [](MainThreadTask task) { task(); });
    registerWriteCommand(*router_, state_);
  }
  void TearDown() override {
    // The pool is shut down before the folder is removed, so that files are not deleted under a
    // running write.
    pool_.shutdown();
    fs::remove_all(root_);
  }

  // Bypasses the command, so it also plays the part of another program. The temporary stream
  // closes at the end of the statement, which puts the bytes in the file before the next step
  // reads them.
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  // A token as the open and save commands hand them out.
  std::string token(const std::string& name, bool writable) {
    // Stays empty when nothing exists at the path. The entry then says that no file is expected
    // there, and one that appears later is a conflict.
    std::optional<Fingerprint> fingerprint;
    if (fs::exists(root_ / name)) fingerprint = sha256(readText(root_ / name));
    return registerFile(state_, FileEntry{root_ / name, writable, fingerprint});
  }
  // Blocks until the command replies, as the reply may come from the pool's thread. The callback
  // refers to the local promise, which is why this method must not return before the answer is in.
  CommandOutcome call(const Json& args) {
    std::promise<CommandOutcome> answer;
    auto future = answer.get_future();
    router_->dispatch("write_workbook", args,
                      [&answer](CommandOutcome outcome) { answer.set_value(std::move(outcome)); });
    return future.get();
  }
  CommandOutcome writePackage(const std::string& tok, const std::string& bytes) {
    return call({{"token", tok}, {"data", nullptr}, {"bytesBase64", base64(bytes)}});
  }

  fs::path root_;
  EditorState state_;
  // Declared before router_, which is built on it, so it is destroyed after the router.
  WorkerPool pool_{1};
  std::optional<CommandRouter> router_;
};

TEST_F(WorkbookWriteTest, OneTokenWritesTwiceButNotOverAnotherProgramsChange) {
  write("book.tcalc", package("{}"));
  const std::string tok = token("book.tcalc", true);
  const auto first = writePackage(tok, package("{\"a\":1}"));
  ASSERT_TRUE(first.ok()) << *first.error;
  EXPECT_TRUE(first.value.is_null());
  EXPECT_EQ(readText(root_ / "book.tcalc"), package("{\"a\":1}"));
  // The file no longer has the content seen at registration, yet this write succeeds: a successful
  // write has to renew the fingerprint held under the token.
  ASSERT_TRUE(writePackage(tok, package("{\"a\":2}")).ok());

  // Changes the file behind the token's back. The entry still expects {"a":2}, so the next write
  // is refused and the other content stays.
  write("book.tcalc", package("{\"someone\":\"else\"}"));
  EXPECT_EQ(writePackage(tok, package("{\"a\":3}")).error,
            "The file changed on disk. Reopen it or choose a new name.");
  EXPECT_EQ(readText(root_ / "book.tcalc"), package("{\"someone\":\"else\"}"));
}

TEST_F(WorkbookWriteTest, ANewFileCreatedMeanwhileByAnotherProgramIsKept) {
  // The token comes first, while no file exists, so its entry has no fingerprint and the mere
  // presence of "theirs" blocks the write.
  const std::string tok = token("new.tcalc", true);
  write("new.tcalc", "theirs");
  EXPECT_EQ(writePackage(tok, package("{}")).error,
            "The file changed on disk. Reopen it or choose a new name.");
  EXPECT_EQ(readText(root_ / "new.tcalc"), "theirs");

  const std::string fresh = token("fresh.tcalc", true);
  ASSERT_TRUE(writePackage(fresh, package("{}")).ok());
  ASSERT_TRUE(writePackage(fresh, package("{}")).ok());  // its fingerprint now follows the file
  // The entry now holds a fingerprint, so a vanished file is a conflict too and is not simply
  // created again.
  fs::remove(root_ / "fresh.tcalc");
  EXPECT_EQ(writePackage(fresh, package("{}")).error,
            "The file changed on disk. Reopen it or choose a new name.");
}

TEST_F(WorkbookWriteTest, WritesThatAreRefused) {
  write("marks.xlsx", "x");
  write("book.tcalc", package("{}"));
  fs::create_directories(root_ / "elsewhere");
  write("elsewhere/real.tcalc", package("{}"));
  fs::create_symlink(root_ / "elsewhere" / "real.tcalc", root_ / "link.tcalc");
  const std::string book = token("book.tcalc", true);
  // Registered with the fingerprint of the link's target, so the content check would pass and only
  // the link itself can cause the refusal.
  const std::string link =
      registerFile(state_, FileEntry{root_ / "link.tcalc", true, sha256(package("{}"))});
  const std::string xlsx = token("marks.xlsx", false);
  // No such file exists yet, which lets the end of the test check that no refused case created it.
  const std::string xlsxTarget = token("copy.xlsx", true);
  struct Case {
    const char* what;
    Json args;
    std::string error;
  };
  // A null "data" or "bytesBase64" gets the command's own message, while an absent token is
  // answered with the name of the missing key. The long text is one character over the limit.
  const Case cases[] = {
      {"unknown token",
       {{"token", "nope"}, {"bytesBase64", base64(package("{}"))}},
       "Choose a workbook in the file dialog first."},
      {"imported workbook",
       {{"token", xlsx}, {"data", Json::object()}},
       "Save a copy to preserve the source workbook."},
      {"xlsx without data",
       {{"token", xlsxTarget}, {"data", nullptr}},
       "No workbook was provided."},
      {"xlsx document text that is not JSON",
       {{"token", xlsxTarget}, {"dataText", "{\"sheets\":"}},
       "The workbook could not be read."},
      {"no bytes", {{"token", book}, {"bytesBase64", nullptr}}, "No file data was provided."},
      {"too long",
       {{"token", book}, {"bytesBase64", std::string(kMaxBase64Length + 1, 'A')}},
       "The workbook exceeds 64 MB."},
      {"a link",
       {{"token", link}, {"bytesBase64", base64(package("{}"))}},
       "The destination is no longer a regular file."},
      {"no token",
       {{"bytesBase64", base64(package("{}"))}},
       "invalid args `token` for command `write_workbook`: missing required key `token`"},
  };
  for (const auto& c : cases) {
    // A write that wrongly succeeds has no error, so it shows up as "(written)" in the failure
    // text.
    EXPECT_EQ(call(c.args).error.value_or("(written)"), c.error) << c.what;
  }
  // Not a package: refused before the disk is touched.
  EXPECT_FALSE(writePackage(book, "not a zip").ok());
  EXPECT_EQ(readText(root_ / "book.tcalc"), package("{}"));
  EXPECT_FALSE(fs::exists(root_ / "copy.xlsx"));
}

TEST_F(WorkbookWriteTest, AnXlsxCopyIsWrittenFromTheDocumentText) {
  const std::string target = token("copy.xlsx", true);
  const auto outcome = call(
      {{"token", target}, {"dataText", R"({"sheets":[{"name":"Marks","cells":[[0,0,{"v":7}]]}]})"}});
  ASSERT_TRUE(outcome.ok()) << outcome.error.value_or("");
  // An xlsx file is a zip archive, and those start with "PK". Only this signature is checked, not
  // the cells.
  EXPECT_EQ(readText(root_ / "copy.xlsx").substr(0, 2), "PK");
}

// Counterpart of the "too long" case: exactly kMaxBase64Length characters must get past the length
// check and fail later, for another reason.
TEST_F(WorkbookWriteTest, TheLongestBase64TextPassesTheSizeCheck) {
  write("book.tcalc", package("{}"));
  const auto outcome = call(
      {{"token", token("book.tcalc", true)}, {"bytesBase64", std::string(kMaxBase64Length, 'A')}});
  ASSERT_FALSE(outcome.ok());  // 64 MiB of zeros is no package
  EXPECT_NE(*outcome.error, "The workbook exceeds 64 MB.");
}

// These bytes would be refused as a .tcalc package, but a .csv target takes them unchanged,
// including the CRLF line ends.
TEST_F(WorkbookWriteTest, CsvIsWrittenAsGiven) {
  const std::string tok = token("marks.csv", true);
  ASSERT_TRUE(call({{"token", tok}, {"bytesBase64", base64("a,b\r\n1,2\r\n")}}).ok());
  EXPECT_EQ(readText(root_ / "marks.csv"), "a,b\r\n1,2\r\n");
}

}  // namespace
}  // namespace tavro::host::files
