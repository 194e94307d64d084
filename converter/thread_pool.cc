#include "converter/thread_pool.h"

#include <new>
#include <system_error>
#include <utility>

namespace kvt {

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mu_);
    closing_ = true;
  }
  queued_.notify_all();
}

void ThreadPool::start() {
  try {
    while (threads_.size() < wanted_) threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    if (threads_.empty()) throw std::bad_alloc();
  }
}

void ThreadPool::run(std::function<void()> task) {
  if (threads_.empty()) start();
  {
    std::lock_guard lock(mu_);
    tasks_.push_back(std::move(task));
  }
  queued_.notify_one();
}

void ThreadPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mu_);
      queued_.wait(lock, [this] { return closing_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void TaskGroup::run(std::function<void()> task) {
  {
    std::lock_guard lock(mu_);
    ++running_;
  }
  try {
    pool_->run([this, task = std::move(task)] {
      task();
      // Told under the lock: the waiter may end the group as soon as it sees none running.
      std::lock_guard lock(mu_);
      --running_;
      ended_.notify_all();
    });
  } catch (...) {
    std::lock_guard lock(mu_);
    --running_;
    throw;
  }
}

void TaskGroup::wait() {
  std::unique_lock lock(mu_);
  ended_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace kvt
