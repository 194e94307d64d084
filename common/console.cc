#include "common/console.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>

#include "common/dictionary.h"
#include "common/unique_fd.h"

namespace kvt {

namespace {

constexpr char kLeaveAlternate[] = "\x1b[?1049l";

// The terminal that is on its alternate screen, for the signal handler: a
// program stopped by a signal must still give the user's screen back, and a
// handler can reach nothing but a global.
volatile sig_atomic_t alternate_fd = -1;

void leave_alternate_and_die(int sig) {
  if (alternate_fd >= 0) {
    ssize_t ignored = ::write(alternate_fd, kLeaveAlternate, sizeof kLeaveAlternate - 1);
    (void)ignored;
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

Console::Console(int fd)
    : fd_(fd), terminal_(::isatty(fd) == 1), to_terminal_("CP932", terminal_encoding()) {}

Console::~Console() { ret_mode(); }

void Console::write_all(std::string_view bytes) {
  // A message that cannot be shown has nowhere else to go.
  (void)kvt::write_all(fd_, bytes.data(), bytes.size());
}

void Console::print(std::string_view sjis) {
  if (to_terminal_.ok()) {
    write_all(to_terminal_.convert(sjis, "?"));
    return;
  }
  std::string ascii(sjis);
  for (char& c : ascii) {
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  }
  write_all(ascii);
}

void Console::print_name(std::string_view os_text) {
  if (!terminal_) {
    write_all(os_text);
    return;
  }
  // C0 controls, DEL, and the C1 controls as UTF-8 writes them (0xC2 0x80 to
  // 0xC2 0x9F) could all act on the terminal.
  std::string shown;
  for (size_t i = 0; i < os_text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(os_text[i]);
    const bool c1 = c == 0xC2 && i + 1 < os_text.size() &&
                    (static_cast<unsigned char>(os_text[i + 1]) & 0xE0) == 0x80;
    if (c < 0x20 || c == 0x7F) {
      shown += strprintf("\\x%02X", c);
    } else if (c1) {
      shown += strprintf("\\u%04X", static_cast<unsigned char>(os_text[++i]));
    } else {
      shown += static_cast<char>(c);
    }
  }
  write_all(shown);
}

void Console::print_named(std::string_view before, std::string_view name, std::string_view after) {
  print(before);
  print_name(name);
  print(after);
}

// The alternate screen is entered blank with the cursor at the top left.
void Console::get_mode() {
  if (!terminal_ || alternate_) return;
  alternate_fd = fd_;
  for (int sig : kEndingSignals) ::signal(sig, leave_alternate_and_die);
  write_all("\x1b[?1049h\x1b[H\x1b[2J");
  alternate_ = true;
}

void Console::ret_mode() {
  if (!alternate_) return;
  write_all(kLeaveAlternate);
  alternate_ = false;
  alternate_fd = -1;
  for (int sig : kEndingSignals) ::signal(sig, SIG_DFL);
}

void Console::clear() {
  if (alternate_) write_all("\x1b[H\x1b[2J");
}

void Console::go_xy(int x, int y) {
  if (terminal_) write_all(strprintf("\x1b[%d;%dH", y + 1, x + 1));
}

void report_error(std::string_view program, const Status& status, std::string_view hint) {
  std::string line = std::string(program) + ": " + status.message();
  if (!hint.empty()) line += " (" + std::string(hint) + ")";
  Console err(2);
  err.print_name(line);
  err.print("\n");
}

bool terminal_converts(std::string_view program) {
  const std::string encoding = terminal_encoding();
  if (encoding.empty()) return true;
  for (const Recoder& way : {Recoder("CP932", encoding), Recoder(encoding, "CP932")}) {
    if (!way.ok()) {
      report_error(program, Status::error("cannot write to the terminal in", encoding,
                                          way.status().cause()));
      return false;
    }
  }
  return true;
}

void report_dictionary_error(std::string_view program, const Status& status) {
  report_error(program, status, prefix_hint());
}

std::string strprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  va_end(args);
  return out;
}

}  // namespace kvt
