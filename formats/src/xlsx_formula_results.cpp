/*
 * Strips stored formula results from the worksheets of an XLSX file through libzip.
 * dropFormulaResultsInFile walks the archive entries, reads each worksheet into memory, runs
 * dropFormulaResults on it and queues a replacement if something was removed. The file is written
 * only by zip_close at the end, so an error return before that leaves the workbook as it was.
 */
#include "xlsx_formula_results.hpp"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tavro::formats {
namespace {

// Discarding frees the archive without writing queued changes, so each early return abandons the
// update.
struct ArchiveDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

std::string archiveError(zip_t* archive) {
  const char* text = zip_strerror(archive);
  return text != nullptr ? std::string(text)
                         : std::string("The workbook archive cannot be updated.");
}

bool isWorksheet(std::string_view name) {
  // Position 14 is just past "xl/worksheets/", so a further slash means a subfolder and the entry
  // is skipped.
  return name.starts_with("xl/worksheets/") && name.ends_with(".xml") &&
         name.find('/', 14) == std::string_view::npos;
}

std::optional<std::string> readEntry(zip_t* archive, zip_uint64_t index, std::string& out) {
  zip_stat_t st;
  // The size must be known first, because the buffer is made from it and a shorter read counts as
  // a failure.
  if (zip_stat_index(archive, index, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) {
    return archiveError(archive);
  }
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (file == nullptr) return archiveError(archive);
  out.assign(st.size, '\0');
  const zip_int64_t got = zip_fread(file, out.data(), st.size);
  zip_fclose(file);
  if (got != static_cast<zip_int64_t>(st.size)) return archiveError(archive);
  return std::nullopt;
}

}  // namespace

std::string dropFormulaResults(std::string_view xml) {
  static constexpr std::string_view kFormulaEnd = "</f>";
  static constexpr std::string_view kValueStart = "<v>";
  static constexpr std::string_view kValueEnd = "</v>";
  std::string out;
  out.reserve(xml.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = xml.find(kFormulaEnd, pos);
    if (end == std::string_view::npos) break;
    const std::size_t after = end + kFormulaEnd.size();
    out.append(xml.substr(pos, after - pos));
    pos = after;
    // Only a value directly after the formula is removed. If its closing tag is missing, the text
    // is kept.
    if (xml.substr(pos, kValueStart.size()) == kValueStart) {
      const std::size_t close = xml.find(kValueEnd, pos);
      if (close != std::string_view::npos) pos = close + kValueEnd.size();
    }
  }
  out.append(xml.substr(pos));
  return out;
}

std::optional<std::string> dropFormulaResultsInFile(const std::string& path) {
  int openError = 0;
  Archive archive(zip_open(path.c_str(), 0, &openError));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, openError);
    // The message belongs to the error object, so it is copied before zip_error_fini.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
  }
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* name = zip_get_name(archive.get(), index, 0);
    if (name == nullptr || !isWorksheet(name)) continue;
    std::string xml;
    if (auto problem = readEntry(archive.get(), index, xml)) return problem;
    const std::string cleaned = dropFormulaResults(xml);
    // Cleaning can only shorten the text, so equal sizes mean that nothing was removed.
    if (cleaned.size() == xml.size()) continue;
    // libzip owns and frees the copy once the archive is written.
    void* copy = std::malloc(cleaned.size() == 0 ? 1 : cleaned.size());
    if (copy == nullptr) return std::string("Out of memory.");
    std::memcpy(copy, cleaned.data(), cleaned.size());
    // The last argument hands the buffer to the source; it is freed here only if no source was
    // made.
    zip_source_t* source = zip_source_buffer(archive.get(), copy, cleaned.size(), 1);
    if (source == nullptr) {
      std::free(copy);
      return archiveError(archive.get());
    }
    // A successful replace takes over the source; after a failure it is still ours to free.
    if (zip_file_replace(archive.get(), index, source, 0) != 0) {
      zip_source_free(source);
      return archiveError(archive.get());
    }
  }
  // After a failed close the archive is still open, so its error can be read and the deleter
  // discards it.
  if (zip_close(archive.get()) != 0) return archiveError(archive.get());
  archive.release();  // closed and freed by zip_close
  return std::nullopt;
}

}  // namespace tavro::formats
