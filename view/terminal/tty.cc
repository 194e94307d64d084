#include "view/terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kvt {
namespace {

// What a signal handler needs to give the terminal back. Only async-signal
// safe calls touch it there; it is set before the terminal is changed.
struct SavedTerminal {
  struct termios modes;
  bool have_modes = false;
  volatile sig_atomic_t entered = 0;
  std::string leave;  // the bytes that leave the viewer's display
  volatile sig_atomic_t wake_write = -1;
};
SavedTerminal g_saved;

// SIGBUS among them: the text is mapped, and a file cut short under the viewer
// faults on the next read of it.
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                 SIGBUS, SIGSEGV, SIGFPE, SIGILL};

void give_back() {
  if (g_saved.entered) {
    // CAN ends any sequence that the signal cut short.
    const std::string& s = g_saved.leave;
    write_all(STDOUT_FILENO, s.data(), s.size());
    g_saved.entered = 0;
  }
  if (g_saved.have_modes) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved.modes);
}

void on_fatal_signal(int sig) {
  give_back();
  if (sig == SIGBUS) {
    // Say why the viewer ends, not only that a bus error ended it.
    constexpr char kCutShort[] =
        "kvtview: the text was cut short on disk while it was shown; open it again\n";
    write_all(STDERR_FILENO, kCutShort, sizeof kCutShort - 1);
  }
  // The handler was reset on entry; the signal ends the program as it would have.
  ::raise(sig);
}

// What the wake-up pipe carries.
constexpr char kWakeResize = 0;   // measure and draw again
constexpr char kWakeSuspend = 1;  // a stop from outside: give the terminal back and stop

void wake(char why) {
  const int saved = errno;
  [[maybe_unused]] ssize_t n = ::write(g_saved.wake_write, &why, 1);
  errno = saved;
}

void on_resize(int) { wake(kWakeResize); }
void on_stop(int) { wake(kWakeSuspend); }

void catch_signal(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

// The input modes while the viewer runs.
void enter_raw_input() {
  if (!g_saved.have_modes) return;
  struct termios raw = g_saved.modes;
  // Input: no SIGINT on a break, CR and NL arrive as they are typed (Enter is
  // CR), no parity check, all 8 bits of each byte (Shift-JIS and UTF-8),
  // Ctrl-S and Ctrl-Q are keys, not flow control.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  // Output: no post-processing; the renderer places every byte itself.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // 8-bit characters.
  raw.c_cflag |= CS8;
  // No echo, bytes as they come instead of lines, Ctrl-V is a key, and
  // Ctrl-C, Ctrl-Z and Ctrl-\ send no signal (Ctrl-Z declines a reply).
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  // read() returns as soon as one byte is there; wait() polls first, and
  // the key decoder times out on a cut sequence itself.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Keys typed before are kept: they are the user's first keys.
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

}  // namespace

std::unique_ptr<Tty> Tty::open(std::string* err) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    *err = "standard input and output must be a terminal";
    return nullptr;
  }
  TermCaps caps;
  if (!TermCaps::from_terminfo(&caps, err)) return nullptr;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    *err = std::string("cannot make a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<Tty>(
      new Tty(std::move(caps), UniqueFd(pipe_fds[0]), UniqueFd(pipe_fds[1])));
}

Tty::Tty(TermCaps caps, UniqueFd wake_read, UniqueFd wake_write)
    : caps_(std::move(caps)),
      glyphs_(GlyphTable::mode_for_locale()),
      renderer_(caps_, &glyphs_),
      wake_read_(std::move(wake_read)),
      wake_write_(std::move(wake_write)) {
  g_saved.wake_write = wake_write_.get();
}

Tty::~Tty() {
  restore();
  // The handlers must not write into the pipe once it is closed (nor into a
  // file that takes its number later).
  for (int s : {SIGWINCH, SIGTSTP, SIGCONT}) ::signal(s, SIG_DFL);
  g_saved.wake_write = -1;
}

void Tty::save() {
  if (::tcgetattr(STDIN_FILENO, &g_saved.modes) == 0) g_saved.have_modes = true;
  g_saved.leave = "\x18" + caps_.reset_attributes + caps_.default_cursor + caps_.show_cursor +
                  caps_.keypad_off + caps_.leave_alternate;
  struct sigaction fatal {};
  fatal.sa_handler = on_fatal_signal;
  fatal.sa_flags = SA_RESETHAND;
  sigemptyset(&fatal.sa_mask);
  for (int s : kFatalSignals) sigaction(s, &fatal, nullptr);
  catch_signal(SIGWINCH, on_resize);
  catch_signal(SIGCONT, on_resize);
  catch_signal(SIGTSTP, on_stop);
  std::atexit(give_back);
  // Keys typed while the text loads are neither echoed nor lost.
  enter_raw_input();
  input_raw_ = true;
}

void Tty::enter() {
  enter_raw_input();
  input_raw_ = true;
  g_saved.entered = 1;
  entered_ = true;
  measure(&cols_, &rows_);
  write_out(caps_.enter_alternate + caps_.keypad_on + caps_.block_cursor);
  renderer_.invalidate();
}

void Tty::restore() {
  if (entered_) {
    entered_ = false;
    write_out(g_saved.leave.substr(1));
    g_saved.entered = 0;
  }
  if (input_raw_ && g_saved.have_modes) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved.modes);
  input_raw_ = false;
}

void Tty::measure(int* cols, int* rows) {
  struct winsize ws {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    *cols = ws.ws_col;
    *rows = ws.ws_row;
  } else {
    *cols = 80;
    *rows = 24;
  }
}

void Tty::show(const Screen& screen) {
  if (!entered_) return;
  std::string out;
  renderer_.update(screen, cols_, rows_, &out);
  write_out(out);
}

void Tty::bell() { write_out(caps_.ring_bell); }

void Tty::suspend() {
  restore();
  ::signal(SIGTSTP, SIG_DFL);
  // Stops here until the shell continues the viewer; a process group without
  // a shell that could continue it is not stopped, and goes on at once.
  ::raise(SIGTSTP);
  catch_signal(SIGTSTP, on_stop);
  enter();
}

void Tty::write_out(std::string_view bytes) {
  write_all(STDOUT_FILENO, bytes.data(), bytes.size());
}

Device::Input Tty::wait(int timeout_ms, std::string* bytes) {
  for (;;) {
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
    const int r = ::poll(fds, 2, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) return Input::kTimeout;
    if (r < 0) return Input::kClosed;
    if (fds[1].revents & POLLIN) {
      char drain[64];
      bool stop = false;
      for (ssize_t n; (n = ::read(wake_read_.get(), drain, sizeof drain)) > 0;) {
        for (ssize_t i = 0; i < n; ++i) stop = stop || drain[i] == kWakeSuspend;
      }
      if (stop) suspend();
      measure(&cols_, &rows_);
      renderer_.invalidate();
      return Input::kResized;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      char buf[4096];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return Input::kClosed;
      bytes->append(buf, static_cast<size_t>(n));
      return Input::kBytes;
    }
  }
}

}  // namespace kvt
