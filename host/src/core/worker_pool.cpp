/*
 * Runs submitted tasks on a fixed set of threads that share one queue guarded by mutex_. Shutdown
 * refuses new tasks, lets the threads finish what is queued and then joins them.
 */
#include "tavro/host/worker_pool.hpp"

#include <cstdio>
#include <exception>
#include <utility>

namespace tavro::host {

WorkerPool::WorkerPool(std::size_t threadCount) {
  // With no threads, submitted tasks would wait in the queue and never run.
  if (threadCount == 0) threadCount = 1;
  threads_.reserve(threadCount);
  for (std::size_t i = 0; i < threadCount; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  shutdown();
}

bool WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) {
    // A joined thread is no longer joinable, so the destructor can call shutdown again after an
    // explicit call.
    if (thread.joinable()) thread.join();
  }
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to finish
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // The task runs outside the lock, and an exception leaving the thread function would end the
    // process through std::terminate.
    try {
      task();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "tavro-calculate: a background task failed: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "tavro-calculate: a background task failed\n");
    }
  }
}

}  // namespace tavro::host
