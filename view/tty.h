// The real terminal on standard input and output.
//
// Its state is given back by restore(), by the destructor, at exit() and when
// a signal ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT), so no
// way out leaves the terminal in raw mode or on the alternate screen.
#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "view/device.h"
#include "view/glyphs.h"
#include "view/renderer.h"
#include "view/term_caps.h"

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
  Input wait(int timeout_ms, std::string* bytes) override;

 private:
  Tty(TermCaps caps, int wake_read);
  void write_all(std::string_view bytes);

  TermCaps caps_;
  GlyphTable glyphs_;
  Renderer renderer_;
  int wake_read_;  // readable when the terminal changed its size
  int cols_ = 80;
  int rows_ = 24;
  bool entered_ = false;
};

}  // namespace kvt
