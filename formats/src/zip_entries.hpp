// Read access to the entries of an archive held in memory, one entry streamed at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::formats::detail {

class ZipEntries {
 public:
  ZipEntries();
  // Borrows the bytes, which must outlive this object. Fails with libzip's text when the bytes
  // are not an archive it can open.
  std::optional<std::string> open(std::string_view bytes);
  ~ZipEntries();
  ZipEntries(const ZipEntries&) = delete;
  ZipEntries& operator=(const ZipEntries&) = delete;

  [[nodiscard]] bool has(std::string_view name) const;
  // Hands the entry's bytes to `sink` in chunks; a sink returning false stops the read (and
  // that is not an error). Every entry read counts against one budget of expanded bytes, so a
  // directory that understates its sizes cannot make the reader inflate without bound.
  std::optional<std::string> stream(std::string_view name,
                                    const std::function<bool(std::string_view)>& sink);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavro::formats::detail
