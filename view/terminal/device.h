// The terminal as the viewer's services reach it.
#pragma once

#include <string>

#include "view/terminal/screen.h"

namespace kvt {

class Device {
 public:
  virtual ~Device() = default;

  // Saves the terminal's state, to be given back by restore(), and takes raw
  // input from now on: keys typed before enter() are kept, not echoed.
  virtual void save() = 0;
  // Raw input, the alternate screen entered blank, the cursor a block.
  virtual void enter() = 0;
  // Gives back everything save() took; harmless when enter() never ran.
  virtual void restore() = 0;
  // The terminal's size in columns and rows.
  virtual void measure(int* cols, int* rows) = 0;
  // Puts what changed on screen on the terminal.
  virtual void show(const Screen& screen) = 0;
  // Rings the bell.
  virtual void bell() = 0;
  // Gives the terminal back and stops the program as Ctrl-Z does in a shell;
  // returns once it goes on, with the terminal entered again and measured.
  virtual void suspend() = 0;

  enum class Input { kBytes, kTimeout, kResized, kClosed };
  // Waits for input, at most timeout_ms milliseconds (forever when
  // negative), without using the processor meanwhile. kBytes appends what was
  // read to *bytes; kResized says that the terminal changed its size or was
  // given back for a while (it has been measured again and will be redrawn
  // whole); kClosed that the terminal is gone.
  virtual Input wait(int timeout_ms, std::string* bytes) = 0;
};

}  // namespace kvt
