#include "view/terminal/term_caps.h"

#include <term.h>

namespace kvt {
namespace {

// Drops the padding marks "$<...>": the viewer writes its strings itself and
// never waits for slow terminals.
std::string without_padding(std::string s) {
  for (size_t at = s.find("$<"); at != std::string::npos; at = s.find("$<", at)) {
    const size_t close = s.find('>', at);
    if (close == std::string::npos) break;
    s.erase(at, close - at + 1);
  }
  return s;
}

std::string cap(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return without_padding(s);
}

std::string expand(const std::string& s, int a, int b) {
  const char* r = tiparm(s.c_str(), a, b);
  return r ? without_padding(r) : "";
}

}  // namespace

TermCaps TermCaps::ansi() {
  TermCaps c;
  c.enter_alternate = "\x1b[?1049h";
  c.leave_alternate = "\x1b[?1049l";
  c.clear = "\x1b[H\x1b[2J";
  c.reset_attributes = "\x1b[0m";
  c.hide_cursor = "\x1b[?25l";
  c.show_cursor = "\x1b[?25h";
  c.block_cursor = "\x1b[2 q";
  c.default_cursor = "\x1b[0 q";
  c.ring_bell = std::string(1, '\a');
  return c;
}

bool TermCaps::from_terminfo(TermCaps* caps, std::string* err) {
  int status = 0;
  if (setupterm(nullptr, 1, &status) != 0) {
    *err = "unknown terminal type (TERM)";
    return false;
  }
  TermCaps c = ansi();
  c.cup_ = cap("cup");
  if (c.cup_.empty()) {
    del_curterm(cur_term);
    *err = "the terminal cannot place its cursor";
    return false;
  }
  auto take = [](std::string* field, const char* name) {
    std::string s = cap(name);
    if (!s.empty()) *field = s;
  };
  take(&c.enter_alternate, "smcup");
  take(&c.leave_alternate, "rmcup");
  take(&c.clear, "clear");
  take(&c.reset_attributes, "sgr0");
  take(&c.hide_cursor, "civis");
  take(&c.show_cursor, "cnorm");
  take(&c.ring_bell, "bel");
  c.keypad_on = cap("smkx");
  c.keypad_off = cap("rmkx");
  c.setaf_ = cap("setaf");
  c.setab_ = cap("setab");
  // Ss and Se are extended capabilities; a terminal without them keeps its shape.
  c.block_cursor = cap("Ss").empty() ? "" : expand(cap("Ss"), 2, 0);
  // Se often names one fixed shape (xterm's is a steady block); shape 0 gives
  // back the one the user has set up in the terminal.
  c.default_cursor = c.block_cursor.empty() ? "" : "\x1b[0 q";
  *caps = std::move(c);
  return true;
}

std::string TermCaps::move(int x, int y) const {
  if (!cup_.empty()) return expand(cup_, y, x);
  return "\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H";
}

std::string TermCaps::colours(int fg, int bg) const {
  if (!setaf_.empty() && !setab_.empty()) return expand(setaf_, fg, 0) + expand(setab_, bg, 0);
  return "\x1b[3" + std::to_string(fg) + ";4" + std::to_string(bg) + "m";
}

}  // namespace kvt
