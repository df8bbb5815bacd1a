/*
 * Saves a workbook to the file behind a token, without overwriting changes that another program
 * made. The command looks up the entry, builds the bytes for the entry's extension, checks them as
 * an archive unless they are csv, and compares the destination with the stored fingerprint before
 * writing. After a successful write the new fingerprint replaces the old one. The whole sequence
 * runs under writeLock, so two saves cannot interleave between the comparison and the update.
 */
#include "tavro/host/files/workbook_write.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>

#include "tavro/formats/archive_check.hpp"
#include "tavro/formats/xlsx_export.hpp"
#include "tavro/host/atomic_file.hpp"
#include "tavro/host/command_error.hpp"
#include "tavro/host/command_router.hpp"
#include "tavro/host/evidence/ed25519.hpp"
#include "tavro/host/file_tokens.hpp"
#include "tavro/host/files/workbook_open.hpp"
#include "tavro/host/managed_state.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::host::files {
namespace fs = std::filesystem;

namespace {

constexpr const char* kChangedOnDisk = "The file changed on disk. Reopen it or choose a new name.";

std::string lowerExtension(const fs::path& path) {
  std::string extension = path.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// For xlsx the host builds the file from the document; for other formats the page sends finished
// bytes as Base64. The format comes from the registered path, not from the arguments.
std::string bytesToWrite(const std::string& format, const CommandArgs& args) {
  if (format == "xlsx") {
    // The document as text (read once, by the model's reader) or, from older pages, as a record.
    std::optional<model::JsonValue> document;
    if (const auto text = args.optionalText("dataText")) {
      if (text->size() > kMaxBase64Length) throw CommandError("The workbook exceeds 64 MB.");
      document = model::parseJson(*text);
    } else {
      const auto data = args.optionalObject("data");
      if (!data) throw CommandError("No workbook was provided.");
      document = model::parseJson(toJsonText(*data));
    }
    if (!document) throw CommandError("The workbook could not be read.");
    auto exported = formats::exportXlsx(*document);
    if (!exported.ok) throw CommandError(exported.error);
    // exported.bytes is a member, not a local variable, so without the move the return would copy
    // the whole file.
    return std::move(exported.bytes);
  }
  const auto text = args.optionalText("bytesBase64");
  if (!text) throw CommandError("No file data was provided.");
  // Measured on the encoded text, so an oversized workbook is refused before memory is spent on
  // decoding it.
  if (text->size() > kMaxBase64Length) throw CommandError("The workbook exceeds 64 MB.");
  const auto decoded = evidence::decodeBase64(*text);
  if (!decoded) throw CommandError("Invalid Base64 data.");
  return std::string(decoded->begin(), decoded->end());
}

// True when the destination does not exist yet (and the entry expects none).
bool checkDestination(const FileEntry& entry) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link at the destination is seen as a link and fails
  // the regular file test below.
  if (::lstat(entry.path.c_str(), &info) != 0) {
    if (errno != ENOENT) throw CommandError(std::system_category().message(errno));
    if (entry.fingerprint) throw CommandError(kChangedOnDisk);  // removed since
    return true;
  }
  if (!S_ISREG(info.st_mode)) throw CommandError("The destination is no longer a regular file.");
  // A file that exists although the entry has no fingerprint appeared after the name was chosen,
  // and counts as changed.
  if (!entry.fingerprint || sha256(readWorkbookBytes(entry.path)) != *entry.fingerprint) {
    throw CommandError(kChangedOnDisk);
  }
  return false;
}

}  // namespace

void registerWriteCommand(CommandRouter& router, EditorState& state) {
  router.add("write_workbook", Execution::kWorker, [&state](const CommandArgs& args) -> Json {
    const std::string token = args.text("token");
    return state.writeLock.withLock([&](std::monostate&) -> Json {
      const FileEntry entry = lookupFile(state, token);
      if (!entry.writable) throw CommandError("Save a copy to preserve the source workbook.");
      const std::string format = lowerExtension(entry.path);
      const std::string bytes = bytesToWrite(format, args);
      if (format != "csv") {
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        if (auto refused = formats::checkWorkbookArchive(std::span(data, bytes.size()), format)) {
          throw CommandError(*refused);
        }
      }
      const bool isNew = checkDestination(entry);
      if (!entry.path.has_parent_path()) throw CommandError("Missing destination folder.");
      // A new file never replaces one that another program created in the meantime.
      if (writeFileAtomically(entry.path, bytes, FileAccess::kUser,
                              isNew ? Placement::kNoReplace : Placement::kReplace) ==
          WriteResult::kTargetExists) {
        throw CommandError(kChangedOnDisk);
      }
      const Fingerprint written = sha256(bytes);
      state.files.withLock([&](auto& files) {
        // Without this update a second save would fail: opened with hash A and saved with hash B,
        // the file would be compared with A again. The token is looked up afresh because entry is
        // only a copy.
        if (auto found = files.find(token); found != files.end()) {
          found->second.fingerprint = written;
        }
      });
      return nullptr;
    });
  });
}

}  // namespace tavro::host::files
