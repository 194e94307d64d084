// A terminal for tests: a fixed size, scripted input, nothing drawn.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "view/console/keys.h"
#include "view/console/video.h"
#include "view/terminal/device.h"

namespace kvt {

class FakeDevice : public Device {
 public:
  FakeDevice(int cols, int rows) : cols_(cols), rows_(rows) {}

  // Bytes the terminal will send, as one burst after all earlier ones.
  void type(std::string bytes) { type_after({}, std::move(bytes)); }
  // The same, and when the viewer asks for this burst (it has read every
  // earlier one), first runs meanwhile: something that happens while the
  // user is typing.
  void type_after(std::function<void()> meanwhile, std::string bytes) {
    bursts_.push_back(Burst{std::move(meanwhile), std::move(bytes), 0, 0});
  }
  // The terminal takes a new size after all earlier bursts.
  void resize(int cols, int rows) { bursts_.push_back(Burst{{}, {}, cols, rows}); }

  void save() override {}
  void enter() override { entered = true; }
  void restore() override { entered = false; }
  void measure(int* cols, int* rows) override {
    *cols = cols_;
    *rows = rows_;
  }
  void show(const Screen&) override {}
  void bell() override { ++bells; }
  void suspend() override { ++suspends; }
  // Without bursts left it times out once, then the terminal is gone.
  Input wait(int, std::string* bytes) override {
    if (bursts_.empty()) return idle_++ == 0 ? Input::kTimeout : Input::kClosed;
    idle_ = 0;
    Burst next = std::move(bursts_.front());
    bursts_.pop_front();
    if (next.meanwhile) next.meanwhile();
    if (next.cols > 0) {
      cols_ = next.cols;
      rows_ = next.rows;
      return Input::kResized;
    }
    *bytes = std::move(next.bytes);
    return Input::kBytes;
  }

  bool entered = false;
  int bells = 0;
  int suspends = 0;

 private:
  struct Burst {
    std::function<void()> meanwhile;
    std::string bytes;
    int cols, rows;  // a new size when cols > 0
  };
  int cols_;
  int rows_;
  std::deque<Burst> bursts_;
  int idle_ = 0;
};

// A Video on a FakeDevice, switched to the viewer's display; typed text is UTF-8.
struct FakeVideo {
  explicit FakeVideo(int cols = 80, int rows = 25)
      : device(cols, rows),
        video(&device, std::make_unique<KeyDecoder>("UTF-8", std::vector<KeySequence>{})) {
    video.get_mode();
    video.cls();
    video.get_hixy();
  }
  // The bytes of row y of the screen from column x, n cells.
  std::string row(int y, int x = 0, int n = -1) const {
    const Screen& s = video.screen();
    std::string out;
    for (int i = x; i < s.cols() && (n < 0 || i < x + n); ++i)
      out.push_back(static_cast<char>(s.at(i, y).ch));
    return out;
  }

  FakeDevice device;
  Video video;
};

}  // namespace kvt
