// The real terminal on standard input and output.
//
// save() takes the keyboard at once (raw, no echo), so that keys typed
// before the viewer's display is entered wait for it. Its state is given
// back by restore(), by the destructor, at exit() and when
// a signal ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, and
// the faults SIGBUS, SIGSEGV, SIGFPE, SIGILL), so no way out leaves the
// terminal in raw mode or on the alternate screen. A change of the terminal's
// size (SIGWINCH), a stop from outside (SIGTSTP: the terminal is given back
// first) and a continue (SIGCONT) wake wait() through a pipe that lives as
// long as the Tty.
#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "common/unique_fd.h"
#include "view/terminal/device.h"
#include "view/terminal/glyphs.h"
#include "view/terminal/renderer.h"
#include "view/terminal/term_caps.h"

namespace kvt {

class Tty : public Device {
 public:
  // Returns nullptr and sets *err when standard input or output is not a
  // terminal or TERM names no usable terminal. At most one Tty exists.
  static std::unique_ptr<Tty> open(std::string* err);
  ~Tty() override;
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  void save() override;
  void enter() override;
  void restore() override;
  void measure(int* cols, int* rows) override;
  void show(const Screen& screen) override;
  void bell() override;
  void suspend() override;
  Input wait(int timeout_ms, std::string* bytes) override;

 private:
  Tty(TermCaps caps, UniqueFd wake_read, UniqueFd wake_write);
  // Writes to the terminal; a terminal that is gone is noticed by wait().
  static void write_out(std::string_view bytes);

  TermCaps caps_;
  GlyphTable glyphs_;
  Renderer renderer_;
  UniqueFd wake_read_;  // readable when the terminal changed its size
  UniqueFd wake_write_;
  int cols_ = 80;
  int rows_ = 24;
  bool entered_ = false;
  bool input_raw_ = false;  // the input modes are the viewer's
};

}  // namespace kvt
