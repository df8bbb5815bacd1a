#pragma once

#include <cstddef>

namespace tavro::host {
class CommandRouter;
struct EditorState;
}  // namespace tavro::host

namespace tavro::host::files {

// The Base64 length of 64 MiB: longer texts are refused before decoding.
inline constexpr std::size_t kMaxBase64Length = 89478488;

// write_workbook {token, data, bytesBase64} -> null, on the worker pool. A file is written
// only through a writable token, only as a checked archive (CSV aside), and never over a
// file that changed on disk since this process last read or wrote it.
void registerWriteCommand(CommandRouter& router, EditorState& state);

}  // namespace tavro::host::files
