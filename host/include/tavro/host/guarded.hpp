#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "tavro/host/command_error.hpp"

namespace tavro::host {

inline constexpr std::string_view kPoisonedLockText = "poisoned lock: another task failed inside";

// A value behind a mutual-exclusion lock, shared by commands on several threads. A holder
// that fails with an unexpected error may have left the value half-changed, so the lock is
// then poisoned: every later holder fails with kPoisonedLockText instead of using it.
// A command's own refusal (CommandError) and operating-system errors leave it sound.
template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Runs fn(T&) while holding the lock and returns what it returns.
  template <class Fn>
  decltype(auto) withLock(Fn&& fn) {
    const std::lock_guard lock(mutex_);
    if (poisoned_) throw CommandError(std::string(kPoisonedLockText));
    try {
      return std::forward<Fn>(fn)(value_);
    } catch (const CommandError&) {
      throw;
    } catch (const std::system_error&) {
      throw;
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  bool poisoned() {
    const std::lock_guard lock(mutex_);
    return poisoned_;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  T value_{};
};

// A lock that guards an action rather than data.
using GuardedAction = Guarded<std::monostate>;

}  // namespace tavro::host
