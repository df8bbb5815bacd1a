/*
 * Checks how state shared between threads is guarded: withLock runs a callback on the held value,
 * and what the callback throws decides whether the lock stays usable. CommandError and
 * std::system_error pass through and leave it sound, while a std::logic_error poisons it for later
 * callers. The launch file in EditorState sits behind the same kind of lock.
 */
#include "tavro/host/managed_state.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace tavro::host {
namespace {

// The callback does nothing, so an error caught here comes from the lock itself.
std::string errorOf(GuardedAction& lock) {
  try {
    lock.withLock([](std::monostate&) {});
    return "(no error)";
  } catch (const CommandError& error) {
    return error.what();
  }
}

TEST(Guarded, ACommandsOwnRefusalsLeaveTheLockSound) {
  GuardedAction lock;
  EXPECT_THROW(lock.withLock([](std::monostate&) { throw CommandError("Invalid file name."); }),
               CommandError);
  EXPECT_THROW(lock.withLock([](std::monostate&) {
    throw std::system_error(std::make_error_code(std::errc::permission_denied));
  }),
               std::system_error);
  EXPECT_FALSE(lock.poisoned());
  EXPECT_EQ(errorOf(lock), "(no error)");
}

TEST(Guarded, AnUnexpectedFailureInsidePoisonsItForEveryLaterHolder) {
  GuardedAction lock;
  EXPECT_THROW(lock.withLock([](std::monostate&) { throw std::logic_error("bug"); }),
               std::logic_error);
  EXPECT_TRUE(lock.poisoned());
  EXPECT_EQ(errorOf(lock), "poisoned lock: another task failed inside");
  // Asked twice because a refusal must not clear the poison.
  EXPECT_EQ(errorOf(lock), "poisoned lock: another task failed inside");
}

TEST(Guarded, HoldersTakeTurns) {
  Guarded<int> counter;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&counter] {
      // The read and the write are separate steps, so overlapping holders would lose updates. Four
      // threads of 10000 rounds give exactly 40000 only if they take turns.
      for (int i = 0; i < 10000; ++i) counter.withLock([](int& value) { value = value + 1; });
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter.withLock([](int& value) { return value; }), 40000);
}

TEST(EditorState, StartsCleanAndHandsTheLaunchFileOutOnce) {
  EditorState state;
  EXPECT_FALSE(state.dirty.dirty());
  EXPECT_FALSE(state.takeLaunchFile().has_value());
  state.launchFile.withLock(
      [](std::optional<std::filesystem::path>& file) { file = "/home/ana/report.XLSX"; });
  EXPECT_EQ(state.takeLaunchFile(), std::filesystem::path("/home/ana/report.XLSX"));
  // Taking the file empties the slot, so the second call finds nothing.
  EXPECT_FALSE(state.takeLaunchFile().has_value());
}

}  // namespace
}  // namespace tavro::host
