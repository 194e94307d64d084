// The converter's progress count on the terminal.
#pragma once

#include <chrono>
#include <cstddef>

#include "common/console.h"

namespace kvt {

// Shows "処理済み %5zu 行" at column 10 of row 12, at most a few dozen times a
// second. Shows nothing when standard output is not a terminal.
class ProgressCount {
 public:
  // enabled false shows nothing even on a terminal.
  explicit ProgressCount(Console* console, bool enabled = true)
      : console_(console), shown_on_terminal_(enabled && console->is_terminal()) {}

  // Called before line l is converted: l lines are finished.
  void tick(size_t l) {
    if (!shown_on_terminal_ || (l & 255) != 0) return;
    auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + std::chrono::milliseconds(40);
    show(l);
  }
  // After the last line of w: the count ends at w - 1, the number shown before the last line.
  void finish(size_t w);

 private:
  void show(size_t l);

  Console* console_;
  bool shown_on_terminal_;
  std::chrono::steady_clock::time_point next_{};
  size_t shown_ = static_cast<size_t>(-1);
};

}  // namespace kvt
