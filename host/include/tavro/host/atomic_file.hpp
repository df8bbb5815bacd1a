#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavro::host {

// Who may read a file the host writes, and the folders it creates for it.
enum class FileAccess {
  kUser,       // ordinary files: a replaced file's permissions, else the process umask
  kOwnerOnly,  // per-user data: files 0600, created folders 0700
};

// What happens when the target already exists.
enum class Placement {
  kReplace,    // replaced in one step
  kNoReplace,  // left alone; the write reports kTargetExists
};

enum class WriteResult { kWritten, kTargetExists };

inline constexpr std::string_view kPersistFailurePrefix = "failed to persist temporary file: ";

// Writes `bytes` to a temporary file in the target's folder (".tmp" plus six random
// characters), flushes it to the disk, moves it onto `target` and flushes the folder, so a
// reader sees the old file or the new one and never a part. The folder must exist. The
// temporary file never outlives a failure. Throws CommandError with the operating system's
// text, or "failed to persist temporary file: ..." when the final move fails.
WriteResult writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                FileAccess access, Placement placement = Placement::kReplace);

// Creates `folder` and its missing parents; with kOwnerOnly every folder made here is 0700.
// Folders that already exist keep their permissions. Throws CommandError.
void createFolders(const std::filesystem::path& folder, FileAccess access);

// Whether a file name has the form of this helper's temporary files.
bool isTemporaryFileName(std::string_view name);

}  // namespace tavro::host
