#include "converter/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace kvt {
namespace {

TEST(ThreadPoolTest, AGroupWaitsForEachOfItsTasksAndThePoolServesTheNext) {
  ThreadPool pool(3);
  for (int round = 0; round < 3; ++round) {
    std::atomic<int> ended{0};
    {
      TaskGroup group(&pool);
      for (int i = 0; i < 20; ++i) {
        group.run([&ended, i] {
          std::this_thread::sleep_for(std::chrono::microseconds(100 * (i % 3)));
          ++ended;
        });
      }
      group.wait();
      EXPECT_EQ(ended, 20) << round;
      // A task handed over after a wait is waited for by the group's end.
      group.run([&ended] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++ended;
      });
    }
    EXPECT_EQ(ended, 21) << round;
  }
}

TEST(ThreadPoolTest, TasksBeginInTheOrderTheyAreHandedOver) {
  ThreadPool pool(1);
  std::vector<int> begun;
  {
    TaskGroup group(&pool);
    for (int i = 0; i < 50; ++i) group.run([&begun, i] { begun.push_back(i); });
  }
  ASSERT_EQ(begun.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(begun[static_cast<size_t>(i)], i);
}

}  // namespace
}  // namespace kvt
