/*
 * Turns a workbook on disk into the JSON the editor loads, for the launch file and for entries of
 * the recent list. Both commands end in openWorkbookPath(), which resolves the path, picks the
 * format from the extension, reads the bytes once under the size limit, and then checks a TCALC
 * archive or imports an ODS or XLSX sheet. Only after that is the file registered in the shared
 * EditorState. Refusals and system errors raised here are thrown as CommandError.
 */
#include "tavro/host/files/workbook_open.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <span>
#include <system_error>
#include <vector>

#include "tavro/formats/archive_check.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/host/command_error.hpp"
#include "tavro/host/command_router.hpp"
#include "tavro/host/evidence/ed25519.hpp"
#include "tavro/host/file_tokens.hpp"
#include "tavro/host/recent_workbooks.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::host::files {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTooLarge = "This build supports workbooks up to 64 MB.";

[[noreturn]] void failWith(int code) {
  throw CommandError(std::system_category().message(code));
}

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xe0) == 0xc0) {
      length = 2;
      value = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      length = 3;
      value = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      length = 4;
      value = c & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      value = (value << 6) | (next & 0x3f);
    }
    // The smallest value that needs each length, indexed by length, which refuses overlong forms:
    // C0 80 decodes to 0, below 0x80. Surrogates and values past 0x10ffff have no valid UTF-8 form
    // either.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
      return false;
    }
    i += length;
  }
  return true;
}

// The workbook's name: the file's stem, or "Workbook" when it has none that is text.
std::string workbookTitle(const fs::path& path) {
  const std::string stem = path.stem().string();
  return stem.empty() || !isValidUtf8(stem) ? std::string("Workbook") : stem;
}

}  // namespace

std::optional<std::string> workbookFormat(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* format : {"ods", "xlsx", "tcalc"}) {
    // extension() keeps the dot, so `.xlsx` is compared from its second character. The size test
    // comes first because substr(1) throws on an empty string.
    if (extension.size() > 1 && extension.substr(1) == format) return std::string(format);
  }
  return std::nullopt;
}

std::string readWorkbookBytes(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) failWith(errno);
  // Zeroed so that st_size reads 0 after a failed fstat(). The branch below relies on it: a size
  // above 0 there means the limit was passed, and 0 means a system error.
  struct stat info {};
  if (::fstat(fd, &info) != 0 ||
      (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > kMaxWorkbookBytes)) {
    const int code = errno;
    ::close(fd);
    if (info.st_size > 0) throw CommandError(kTooLarge);
    failWith(code);
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
  // The limit is tested again after each chunk of at most 65536 bytes, so it also holds for pipes
  // and other files that are not regular, whose st_size is not compared.
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      failWith(code);
    }
    if (got == 0) break;
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
    if (bytes.size() > kMaxWorkbookBytes) {  // the file grew while it was read
      ::close(fd);
      throw CommandError(kTooLarge);
    }
  }
  ::close(fd);
  return bytes;
}

// Hashes bytes already in memory, so the fingerprint describes exactly what was read, even if the
// file changes on disk meanwhile. Fingerprint must have room for the 32 bytes of a SHA-256 digest.
Fingerprint sha256(std::string_view bytes) {
  Fingerprint digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return digest;
}

Json openWorkbookPath(EditorState& state, const fs::path& path) {
  std::error_code error;
  // Links are resolved first, so the target's extension decides: a link `a.ods` to `b.tcalc` opens
  // as TCALC.
  const fs::path canonical = fs::canonical(path, error);
  if (error) throw CommandError(error.message());
  const auto format = workbookFormat(canonical);
  if (!format) throw CommandError("Open an ODS, XLSX or TCALC workbook.");
  const std::string bytes = readWorkbookBytes(canonical);

  Json result = Json::object();
  if (*format == "tcalc") {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (auto refused = formats::checkWorkbookArchive(std::span(data, bytes.size()), *format)) {
      throw CommandError(*refused);
    }
    result["packageBase64"] = evidence::encodeBase64(std::span(data, bytes.size()));
  } else {
    // Dereferenced below without a test, so spreadsheetKindFromName() has to know each name other
    // than `tcalc` that workbookFormat() can return.
    const auto kind = formats::spreadsheetKindFromName(*format);
    const auto imported = formats::importSpreadsheet(bytes, *kind, workbookTitle(canonical));
    if (!imported.ok) throw CommandError(imported.error);
    // Handed on as text: the editor's model loads it in one pass, with no object tree built
    // here or in the page on the way.
    result["dataText"] = model::writeJson(imported.document, false);
    // What the file holds that the workbook does not, for the editor to tell the user.
    Json leftOut = Json::object();
    for (const auto& [what, count] : imported.leftOut) leftOut[what] = count;
    if (!leftOut.empty()) result["notImported"] = leftOut;
  }

  const bool writable = *format == "tcalc";
  // Registered last, so a file that was refused or could not be imported gets no token.
  const std::string token = registerFile(state, FileEntry{canonical, writable, sha256(bytes)});
  result["token"] = token;
  result["path"] = canonical.string();
  result["format"] = *format;
  result["requiresCopy"] = !writable;
  return result;
}

// The handlers keep a reference to `state` and run on pool threads, so it must live until the pool
// has shut down; `folder` is copied into its handler.
void registerOpenCommands(CommandRouter& router, EditorState& state,
                          ApplicationFolderResolver folder) {
  router.add("launch_workbook", Execution::kWorker, [&state](const CommandArgs&) -> Json {
    const auto file = state.takeLaunchFile();
    if (!file) return nullptr;
    return openWorkbookPath(state, *file);
  });

  router.add(
      "open_recent_workbook", Execution::kWorker,
      [&state, folder](const CommandArgs& args) -> Json {
        const fs::path path(args.text("path"));
        const auto listed = readRecentList(folder() / kRecentFileName);
        const bool known = std::any_of(listed.begin(), listed.end(),
                                       [&](const std::string& p) { return fs::path(p) == path; });
        if (!known) throw CommandError("Choose a workbook from the recent files list.");
        std::error_code error;
        const fs::path canonical = fs::canonical(path, error);
        if (error) throw CommandError(error.message());
        // A listed path is accepted only while it is still its own canonical form. If a folder in
        // it has since become a link, the two differ and the user has to choose the file again.
        if (canonical != path) {
          throw CommandError("The workbook location changed. Open it using the file dialog.");
        }
        return openWorkbookPath(state, canonical);
      });
}

}  // namespace tavro::host::files
