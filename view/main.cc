// kvtview: shows a text full-screen, looks up the word under the cursor in
// the dictionary and registers or changes its entry.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "common/console.h"
#include "common/line_store.h"
#include "common/sjis.h"
#include "common/unique_fd.h"
#include "view/browser.h"
#include "view/frame.h"
#include "view/lookup.h"
#include "view/screen_console.h"
#include "view/tty.h"
#include "view/video.h"

namespace kvt {
namespace {

// Prints a Shift-JIS message in the terminal's encoding.
void message(std::string_view sjis) { Console().print(sjis); }

// The file name as the title row shows it: Shift-JIS, control bytes visible.
std::string shown_name(std::string_view os_name) {
  std::string name = Recoder(terminal_encoding(), "CP932").convert(os_name, "?");
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return name;
}

// Gives the terminal back, prints the message and ends with status 1.
[[noreturn]] void fail_exit(Video& video, std::string_view sjis) {
  video.ret_mode();
  message(sjis);
  std::exit(1);
}

int run(int argc, char** argv) {
  if (argc < 2) {
    message("Error !!\n");
    message("KVTVIEW filename\n");
    return 1;
  }
  LineStore lines;
  {
    UniqueFd fp(::open(argv[1], O_RDONLY | O_CLOEXEC));
    std::string err;
    if (!fp.valid() || !lines.fileread(fp.get(), &err)) {
      message("File not open!!\n");
      return 1;
    }
  }
  std::string err;
  std::unique_ptr<Tty> tty = Tty::open(&err);
  if (!tty) {
    message("kvtview: " + err + "\n");
    return 1;
  }
  int cols = 0;
  int rows = 0;
  tty->measure(&cols, &rows);
  if (cols < kMinColumns || rows < kMinRows) {
    message("kvtview: the terminal has " + std::to_string(cols) + " x " + std::to_string(rows) +
            " characters; the viewer needs at least " + std::to_string(kMinColumns) + " x " +
            std::to_string(kMinRows) + "\n");
    return 1;
  }
  Video video(tty.get(), std::make_unique<KeyDecoder>(terminal_encoding(), terminfo_keys()));
  video.get_mode();
  ScreenConsole con(&video);
  const Failure fail = [&video](std::string_view sjis) { fail_exit(video, sjis); };
  try {
    video.cls();
    video.get_hixy();
    video.dosv_getvramadr();
    title(video, con, shown_name(argv[1]));
    menu(video, con);
    edit(video, con, lines, [&](std::string* word) { trans(video, con, fail, word); });
  } catch (const TerminalClosed&) {
    video.ret_mode();
    return 1;
  }
  video.ret_mode();
  return 0;
}

}  // namespace
}  // namespace kvt

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // A write beyond the file size limit fails like any write error instead of
  // ending the viewer with the dictionary half written.
  ::signal(SIGXFSZ, SIG_IGN);
  try {
    return kvt::run(argc, argv);
  } catch (const std::bad_alloc&) {
    kvt::message(kvt::kOutOfMemory);
    return 1;
  }
}
