// A terminal for tests: a fixed size, scripted input, nothing drawn.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "view/device.h"
#include "view/keys.h"
#include "view/video.h"

namespace kvt {

class FakeDevice : public Device {
 public:
  FakeDevice(int cols, int rows) : cols_(cols), rows_(rows) {}

  // Bytes the terminal will send, as one burst after all earlier ones.
  void type(std::string bytes) { input_ += bytes; }

  void save() override {}
  void enter() override { entered = true; }
  void restore() override { entered = false; }
  void measure(int* cols, int* rows) override {
    *cols = cols_;
    *rows = rows_;
  }
  void show(const Screen&) override {}
  void bell() override { ++bells; }
  Input wait(int, std::string* bytes) override {
    if (input_.empty()) return idle_++ == 0 ? Input::kTimeout : Input::kClosed;
    idle_ = 0;
    *bytes = std::exchange(input_, {});
    return Input::kBytes;
  }

  bool entered = false;
  int bells = 0;

 private:
  int cols_;
  int rows_;
  std::string input_;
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
