// The control strings the viewer sends to its terminal.
#pragma once

#include <string>

namespace kvt {

struct TermCaps {
  // The strings of an ANSI (ECMA-48) terminal.
  static TermCaps ansi();
  // The strings of the terminal that TERM names, from the terminfo database;
  // those it lacks are taken from ansi(). Returns false and sets *err when
  // TERM is unknown or cannot place the cursor.
  static bool from_terminfo(TermCaps* caps, std::string* err);

  std::string move(int x, int y) const;       // cursor to column x of row y
  std::string colours(int fg, int bg) const;  // foreground and background 0..7

  std::string enter_alternate;  // switch to the alternate screen
  std::string leave_alternate;
  std::string clear;             // blank the screen, cursor home
  std::string reset_attributes;  // normal colours
  std::string hide_cursor;
  std::string show_cursor;
  std::string block_cursor;  // empty when the terminal cannot shape its cursor
  std::string default_cursor;
  std::string ring_bell;
  std::string keypad_on;  // application keypad mode, so keys send what terminfo says
  std::string keypad_off;

 private:
  std::string cup_;    // terminfo cup, or empty for the ANSI form
  std::string setaf_;  // terminfo setaf/setab, or empty for the ANSI form
  std::string setab_;
};

}  // namespace kvt
