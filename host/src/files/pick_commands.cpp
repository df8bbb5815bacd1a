/*
 * Runs the open and save dialogs as worker commands that return null when nothing is chosen.
 * Opening hands the path straight to openWorkbookPath. Saving resolves the folder, settles the
 * extension, refuses the protected source and takes a fingerprint of a file already in place, then
 * registers the target and returns its token. The order matters, because the later checks need the
 * final file name.
 */
#include "tavro/host/files/pick_commands.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <system_error>
#include <utility>

#include "tavro/host/command_error.hpp"
#include "tavro/host/command_router.hpp"
#include "tavro/host/file_tokens.hpp"
#include "tavro/host/files/workbook_open.hpp"
#include "tavro/host/managed_state.hpp"

namespace tavro::host::files {
namespace fs = std::filesystem;

namespace {

struct SaveFormat {
  std::string_view kind;
  std::string_view filterName;
};

constexpr std::array<SaveFormat, 4> kSaveFormats = {{{"tcalc", "Tavro Calculate Workbook"},
                                                     {"xlsx", "Excel Workbook"},
                                                     {"ods", "OpenDocument Spreadsheet"},
                                                     {"csv", "CSV"}}};

constexpr std::string_view kSpace = " \t\n\v\f\r";

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The next UTF-8 sequence at `at` (one byte when it is not valid), and its code point.
std::pair<std::size_t, char32_t> nextCharacter(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  // The lead byte gives the length: 0xc3 means 2, 0xe2 means 3 and 0xf0 means 4.
  std::size_t length = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : 4;
  // A continuation byte in lead position would otherwise count as a sequence of 4.
  if (c >= 0x80 && (c & 0xc0) == 0x80) length = 1;
  if (at + length > text.size()) return {1, c};
  // The mask keeps the payload bits of the lead byte, 0x1f for length 2. For c3 a9 that leaves 3,
  // and 3 * 64 + 0x29 = 0xe9.
  char32_t value = length == 1 ? c : c & (0x7f >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xc0) != 0x80) return {1, c};
    value = (value << 6) | (next & 0x3f);
  }
  return {length, value};
}

bool pathExists(const fs::path& path) {
  struct stat info {};
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  if (::lstat(path.c_str(), &info) == 0) return true;
  if (errno == ENOENT) return false;
  throw CommandError(std::system_category().message(errno));
}

Json chooseSaveTarget(EditorState& state, const CommandArgs& args, const SaveDialog& dialog) {
  const std::string kind = args.text("kind");
  const std::string title = args.text("title");
  const auto protectToken = args.optionalText("protectToken");
  const auto format = std::find_if(kSaveFormats.begin(), kSaveFormats.end(),
                                   [&](const SaveFormat& f) { return f.kind == kind; });
  if (format == kSaveFormats.end()) throw CommandError("Unknown workbook format.");

  const auto chosen = dialog(
      SaveDialogRequest{std::string(format->filterName), kind, suggestedFileName(title, kind)});
  if (!chosen) return nullptr;
  if (!chosen->has_parent_path() || chosen->parent_path().empty()) {
    throw CommandError("Choose a local directory.");
  }
  std::error_code error;
  // Resolves links in the folder, which must exist. The file name is added back unresolved, so the
  // lstat below can still see a link there.
  const fs::path parent = fs::canonical(chosen->parent_path(), error);
  if (error) throw CommandError(error.message());
  if (!chosen->has_filename()) throw CommandError("Invalid file name.");
  fs::path target = parent / chosen->filename();

  const std::string extension = lower(target.extension().string());
  bool appended = false;
  // For xlsx, "Report.XLSX" is kept, "Report" becomes "Report.xlsx", "Report.v2" becomes
  // "Report.v2.xlsx" and "Report.ods" is refused.
  if (extension != "." + kind) {
    for (const auto& other : {".ods", ".csv", ".xlsx", ".tcalc"}) {
      if (extension == other) {
        throw CommandError("The selected format requires a file name ending in ." + kind);
      }
    }
    target += "." + kind;
    appended = true;
    // The user picked the name without the extension, so replacing the longer one was never
    // confirmed.
    if (pathExists(target)) {
      throw CommandError("The ." + kind +
                         " file already exists. Enter its full name so you can confirm "
                         "replacement in the save dialog.");
    }
  }

  if (protectToken) {
    const FileEntry source = lookupFile(state, *protectToken);
    const fs::path resolved = fs::canonical(target, error);
    // The resolved path catches a link that leads to the source. When the target does not exist
    // yet, canonical fails and only the direct comparison counts.
    if (source.path == target || (!error && source.path == resolved)) {
      throw CommandError("Choose a different file name to preserve the original workbook.");
    }
  }

  std::optional<Fingerprint> fingerprint;
  // An appended name was just found not to exist, so there is nothing to fingerprint.
  if (!appended) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0) {
      // A link fails this test even when it points to a regular file.
      if (!S_ISREG(info.st_mode)) {
        throw CommandError("Choose a regular file instead of a shortcut or folder.");
      }
      fingerprint = sha256(readWorkbookBytes(target));
    } else if (errno != ENOENT) {
      throw CommandError(std::system_category().message(errno));
    }
  }
  // An empty fingerprint records that no file was seen at the target.
  const std::string token = registerFile(state, FileEntry{target, true, fingerprint});
  return Json{{"token", token}, {"path", target.string()}, {"format", kind}};
}

}  // namespace

std::string suggestedFileName(std::string_view title, std::string_view extension) {
  std::string_view base = trim(title);
  const std::string ending = "." + std::string(extension);
  // Repeats so that "Budget.xlsx.xlsx" becomes "Budget" before the ending is added once.
  while (base.size() >= ending.size() && base.substr(base.size() - ending.size()) == ending) {
    base.remove_suffix(ending.size());
  }
  std::string name;
  std::size_t characters = 0;
  // The limit counts characters, not bytes, so a multi-byte character is never cut in half.
  for (std::size_t at = 0; at < base.size() && characters < 100; ++characters) {
    const auto [length, value] = nextCharacter(base, at);
    const bool control = value < 0x20 || (value >= 0x7f && value <= 0x9f);
    const bool reserved =
        value < 0x80 &&
        std::string_view("\\/:*?\"<>|").find(static_cast<char>(value)) != std::string_view::npos;
    if (control || reserved) {
      name.push_back('_');
    } else {
      name.append(base.substr(at, length));
    }
    at += length;
  }
  if (trim(name).empty()) name = "Workbook";
  return name + ending;
}

void registerPickCommands(CommandRouter& router, EditorState& state, OpenDialog openDialog,
                          SaveDialog saveDialog) {
  // The dialogs are copied into the handlers, but the state is held by reference and must outlive
  // them.
  router.add("pick_workbook", Execution::kWorker, [&state, openDialog](const CommandArgs&) -> Json {
    const auto chosen = openDialog();
    if (!chosen) return nullptr;
    return openWorkbookPath(state, *chosen);
  });
  router.add("pick_save", Execution::kWorker, [&state, saveDialog](const CommandArgs& args) {
    return chooseSaveTarget(state, args, saveDialog);
  });
}

}  // namespace tavro::host::files
