#pragma once

#include <cstddef>
#include <functional>

namespace tavro::host {

inline constexpr std::size_t kStartupStackBytes = 8u * 1024 * 1024;

// Runs `task` on a new thread with a stack of `stackBytes` and waits for it; what the task
// throws is rethrown here. False, without running it, when the thread cannot be created.
bool runWithStack(std::size_t stackBytes, const std::function<void()>& task);

}  // namespace tavro::host
