/*
 * Runs a task on a temporary thread with a stack of the requested size, waits for it and rethrows
 * in the caller whatever the task threw.
 */
#include "tavro/host/large_stack.hpp"

#include <pthread.h>

#include <exception>

namespace tavro::host {

namespace {

struct StackTask {
  const std::function<void()>* task;
  std::exception_ptr failure;
};

void* runTask(void* data) {
  auto* call = static_cast<StackTask*>(data);
  try {
    (*call->task)();
  } catch (...) {
    // An exception leaving the thread's start function would end the process.
    call->failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

bool runWithStack(std::size_t stackBytes, const std::function<void()>& task) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  // May live on this stack because pthread_join outwaits the thread using it.
  StackTask call{&task, nullptr};
  pthread_t thread{};
  const bool created = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                       pthread_create(&thread, &attributes, runTask, &call) == 0;
  pthread_attr_destroy(&attributes);
  // False means the task has not run at all.
  if (!created) return false;
  pthread_join(thread, nullptr);
  if (call.failure) std::rethrow_exception(call.failure);
  return true;
}

}  // namespace tavro::host
