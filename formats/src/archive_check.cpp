/*
 * Decides whether a workbook archive may be opened, working on bytes in memory through libzip. The
 * cheap limits come first: total size, number of entries and the sum of the unpacked sizes the
 * archive states. Then the entries that the format requires are looked up by name, and for "ods"
 * the content of the mimetype entry is compared; no other entry is unpacked. The first failure
 * ends the check with its message, and an empty result means that it passed.
 */
#include "tavro/formats/archive_check.hpp"

#include <zip.h>

#include <array>
#include <memory>
#include <vector>

#include "zip_read_error.hpp"

namespace tavro::formats {
namespace {

// Discarding closes the archive without writing anything back; it also releases the source that
// the archive owns.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using EntryFile = std::unique_ptr<zip_file_t, FileCloser>;

constexpr std::string_view kOdsMime = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::size_t kMimetypeReadLimit = 128;

std::string errorText(zip_error_t* error) {
  const char* text = zip_error_strerror(error);
  return text != nullptr ? std::string(text) : std::string("Invalid ZIP archive.");
}

// The arrays are static because the returned span points into them after the call. An unknown
// format gives an empty span, which the caller reports as an error.
std::span<const std::string_view> requiredEntries(std::string_view format) {
  static constexpr std::array<std::string_view, 3> kOds = {"mimetype", "content.xml",
                                                           "META-INF/manifest.xml"};
  static constexpr std::array<std::string_view, 2> kXlsx = {"[Content_Types].xml", "_rels/.rels"};
  static constexpr std::array<std::string_view, 3> kTcalc = {"manifest.json", "workbook.json",
                                                             "creation-evidence.json"};
  if (format == "ods") return kOds;
  if (format == "xlsx") return kXlsx;
  if (format == "tcalc") return kTcalc;
  return {};
}

std::optional<std::string> checkOdsMimetype(zip_t* archive) {
  EntryFile file(zip_fopen(archive, "mimetype", 0));
  if (!file) return errorText(zip_get_error(archive));
  // The buffer is larger than the 46 bytes expected, so extra bytes after a correct beginning are
  // read too and make the comparison fail.
  std::array<char, kMimetypeReadLimit> buffer{};
  std::size_t length = 0;
  // One read may deliver fewer bytes than asked for, so reading goes on until the end of the entry
  // or a full buffer.
  while (length < buffer.size()) {
    const zip_int64_t got = zip_fread(file.get(), buffer.data() + length, buffer.size() - length);
    if (got < 0) return detail::entryReadError(file.get(), "mimetype");
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  // Exact bytes: a trailing line feed or space is not accepted here.
  if (std::string_view(buffer.data(), length) != kOdsMime) {
    return std::string("This is not an OpenDocument spreadsheet.");
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> checkWorkbookArchive(std::span<const std::uint8_t> bytes,
                                                std::string_view format) {
  if (bytes.size() > kMaxArchiveBytes) return std::string("This build supports files up to 64 MB.");

  zip_error_t error;
  zip_error_init(&error);
  // The source only borrows the bytes (freep = 0); the archive owns the source once opened.
  zip_source_t* source =
      zip_source_buffer_create(bytes.empty() ? nullptr : bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    std::string text = errorText(&error);
    zip_error_fini(&error);
    return text;
  }
  Archive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    // A failed open leaves the source with the caller, so it is freed here; after a successful
    // open that would free it twice.
    zip_source_free(source);
    std::string text = errorText(&error);
    zip_error_fini(&error);
    return text;
  }
  zip_error_fini(&error);

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0) return errorText(zip_get_error(archive.get()));
  if (static_cast<std::uint64_t>(count) > kMaxArchiveEntries) {
    return std::string("The workbook archive has too many entries.");
  }

  std::uint64_t expanded = 0;
  for (zip_int64_t index = 0; index < count; ++index) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
      return errorText(zip_get_error(archive.get()));
    }
    const std::uint64_t size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
    // The sum stops at the maximum instead of wrapping: 10 plus a stated size of UINT64_MAX would
    // otherwise become 9 and pass the limit.
    expanded = size > UINT64_MAX - expanded ? UINT64_MAX : expanded + size;
    if (expanded > kMaxExpandedBytes)
      return std::string("The expanded workbook archive is too large.");
  }

  const auto required = requiredEntries(format);
  if (required.empty()) return std::string("Unknown workbook format.");
  for (std::string_view name : required) {
    if (zip_name_locate(archive.get(), std::string(name).c_str(), 0) < 0) {
      return "The " + std::string(format) + " file is missing " + std::string(name) + ".";
    }
  }
  if (format == "ods") return checkOdsMimetype(archive.get());
  return std::nullopt;
}

}  // namespace tavro::formats
