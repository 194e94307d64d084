// The worker threads of a run, shared by every text it surveys and converts.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kvt {

// Threads started once for a whole run: each start, and above all each end,
// of a thread stops every other thread of the process for a moment (its
// stack is unmapped), which for a text surveyed and converted on threads of
// its own cost more than the survey itself.
class ThreadPool {
 public:
  // Up to threads threads, started when the first task comes.
  explicit ThreadPool(size_t threads) : wanted_(threads) {}
  // Runs the tasks handed over, then ends the threads.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The number of threads asked for.
  size_t size() const { return wanted_; }
  // Hands task over to a thread; tasks begin in the order they are handed
  // over. Called by one thread, the run's own. A thread that the system
  // refuses to start (its stack is memory too) leaves its tasks to the
  // others; without any, this throws std::bad_alloc and task is not run.
  void run(std::function<void()> task);

 private:
  void start();
  void work();

  const size_t wanted_;
  std::mutex mu_;
  std::condition_variable queued_;  // a task is queued, or the threads end
  std::deque<std::function<void()>> tasks_;
  bool closing_ = false;
  std::vector<std::jthread> threads_;  // last: they end before the rest
};

// Tasks handed to a pool that their caller waits for as a whole.
class TaskGroup {
 public:
  explicit TaskGroup(ThreadPool* pool) : pool_(pool) {}
  // Waits for the tasks, which may use what the caller holds.
  ~TaskGroup() { wait(); }
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // As ThreadPool::run.
  void run(std::function<void()> task);
  // Returns once every task handed over has ended.
  void wait();

 private:
  ThreadPool* pool_;
  std::mutex mu_;
  std::condition_variable ended_;
  size_t running_ = 0;
};

}  // namespace kvt
