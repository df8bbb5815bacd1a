#pragma once
// A directory only this process can use (mode 0700), removed with everything in it when the
// object goes away.

#include <optional>
#include <string>
#include <utility>

namespace tavro::formats {

class PrivateTempDir {
 public:
  // Nothing when the directory cannot be made; `error` then holds the system's text.
  static std::optional<PrivateTempDir> create(std::string& error);

  PrivateTempDir(PrivateTempDir&& other) noexcept;
  PrivateTempDir& operator=(PrivateTempDir&&) = delete;
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;
  ~PrivateTempDir();

  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  explicit PrivateTempDir(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace tavro::formats
