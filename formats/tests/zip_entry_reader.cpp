/*
 * Reads one named entry out of an in-memory ZIP archive through libzip and returns its bytes as a
 * string.
 */
#include "zip_entry_reader.hpp"

#include <zip.h>

namespace tavro::formats::testing {

std::optional<std::string> zipEntry(std::string_view archive, const std::string& name) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  if (source == nullptr) return std::nullopt;
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (zip == nullptr) {
    // A failed open leaves the source with the caller; a successful one hands it to the archive.
    zip_source_free(source);
    return std::nullopt;
  }
  std::optional<std::string> out;
  zip_stat_t st;
  if (zip_stat(zip, name.c_str(), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0) {
    if (zip_file_t* file = zip_fopen(zip, name.c_str(), 0)) {
      std::string data(st.size, '\0');
      // A short read leaves the result empty.
      if (zip_fread(file, data.data(), st.size) == static_cast<zip_int64_t>(st.size)) {
        out = std::move(data);
      }
      zip_fclose(file);
    }
  }
  // Closes the read-only archive without writing, and frees its source.
  zip_discard(zip);
  return out;
}

}  // namespace tavro::formats::testing
