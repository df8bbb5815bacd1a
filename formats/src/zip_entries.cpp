/*
 * Opens a ZIP archive from memory through libzip and streams single entries out of it in chunks.
 * open() must succeed before has() or stream() can find anything, and all reads from one archive
 * draw on a common count of expanded bytes. Failures come back as text, success as nullopt.
 */
#include "zip_entries.hpp"

#include <zip.h>

#include <array>

#include "tavro/formats/archive_check.hpp"
#include "zip_read_error.hpp"

namespace tavro::formats::detail {
namespace {

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string zipErrorText(zip_error_t* error) {
  const char* text = zip_error_strerror(error);
  return text != nullptr ? std::string(text) : std::string("Invalid ZIP archive.");
}

}  // namespace

struct ZipEntries::Impl {
  zip_t* archive = nullptr;
  std::uint64_t expanded = 0;
  ~Impl() {
    // Discarding closes the archive without trying to write anything back.
    if (archive != nullptr) zip_discard(archive);
  }
};

ZipEntries::ZipEntries() : impl_(std::make_unique<Impl>()) {}
ZipEntries::~ZipEntries() = default;

std::optional<std::string> ZipEntries::open(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source =
      zip_source_buffer_create(bytes.empty() ? nullptr : bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    // The text is copied before zip_error_fini, which may release the string it came from.
    std::string text = zipErrorText(&error);
    zip_error_fini(&error);
    return text;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    // Only a successful open takes over the source; after a failure it must be freed here.
    zip_source_free(source);
    std::string text = zipErrorText(&error);
    zip_error_fini(&error);
    return text;
  }
  zip_error_fini(&error);
  // The earlier archive is given up only once the new one is open, so a failed open() leaves it
  // usable.
  if (impl_->archive != nullptr) zip_discard(impl_->archive);
  impl_->archive = archive;
  impl_->expanded = 0;
  return std::nullopt;
}

bool ZipEntries::has(std::string_view name) const {
  return impl_->archive != nullptr &&
         zip_name_locate(impl_->archive, std::string(name).c_str(), 0) >= 0;
}

std::optional<std::string> ZipEntries::stream(std::string_view name,
                                              const std::function<bool(std::string_view)>& sink) {
  if (impl_->archive == nullptr) return std::string("Invalid ZIP archive.");
  std::unique_ptr<zip_file_t, FileCloser> file(
      zip_fopen(impl_->archive, std::string(name).c_str(), 0));
  if (!file) return zipErrorText(zip_get_error(impl_->archive));
  std::array<char, 64 * 1024> buffer{};
  // A sink that stops early still has the rest read, for the checksum: damaged bytes are often
  // why it stopped, and the checksum names that cause better than a parse error would.
  bool feeding = true;
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
    if (got < 0) return entryReadError(file.get(), name);
    if (got == 0) return std::nullopt;
    // Counted before the sink sees the chunk, and again whenever the same entry is read anew.
    impl_->expanded += static_cast<std::uint64_t>(got);
    if (impl_->expanded > kMaxExpandedBytes) {
      return std::string("The expanded workbook archive is too large.");
    }
    if (feeding) feeding = sink(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
}

}  // namespace tavro::formats::detail
