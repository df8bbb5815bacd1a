#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavro::host {

// A fixed number of threads running queued tasks in order of submission.
// A task that throws is caught here: an escaping exception would end the process.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threadCount);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False once shutdown has begun; the task is then not run.
  bool submit(std::function<void()> task);

  // Stops taking tasks, finishes the queued ones and joins the threads.
  void shutdown();

  std::size_t threadCount() const { return threads_.size(); }

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tavro::host
