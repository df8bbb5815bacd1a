// The text for a failed read of one archive entry; a checksum failure names the entry.
#pragma once

#include <zip.h>

#include <string>
#include <string_view>

namespace tavro::formats::detail {

inline std::string checksumMismatch(std::string_view entry) {
  return "Damaged ZIP entry (checksum mismatch): " + std::string(entry);
}

// libzip compares the CRC-32 only once an entry has been read to its end, so callers read every
// entry to the end even when they need only its start.
inline std::string entryReadError(zip_file_t* file, std::string_view entry) {
  zip_error_t* error = zip_file_get_error(file);
  if (zip_error_code_zip(error) == ZIP_ER_CRC) return checksumMismatch(entry);
  const char* text = zip_error_strerror(error);
  return text != nullptr ? std::string(text) : std::string("Invalid ZIP archive.");
}

}  // namespace tavro::formats::detail
