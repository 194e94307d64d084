// Standard output of the batch programs.
//
// On a terminal, get_mode() switches to the terminal's alternate screen
// (entered blank) and go_xy() places the cursor; ret_mode() switches back,
// and so do the destructor and the signals that end a program (interrupt,
// terminate, hang-up, quit), so no exit leaves the terminal behind.
// When standard output is not a terminal no control sequence is ever written.
// Messages are Shift-JIS and are converted to the locale's encoding.
#pragma once

#include <string>
#include <string_view>

#include "common/sjis.h"
#include "common/status.h"

namespace kvt {

// "メモリ不足!!\n": memory ran out; every program ends with it and status 1.
constexpr std::string_view kOutOfMemory = "\x83\x81\x83\x82\x83\x8a\x95s\x91\xab!!\n";

class Console {
 public:
  explicit Console(int fd = 1);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  bool is_terminal() const { return terminal_; }
  // Whether messages can be converted to the locale's encoding; when they
  // cannot, print() writes their ASCII bytes and '?' for every other byte.
  const Status& status() const { return to_terminal_.status(); }

  // Writes a Shift-JIS message, converted to the locale's encoding.
  void print(std::string_view sjis);
  // Writes text that came from the OS (a file name) as it stands; on a
  // terminal, control bytes in it are shown as visible escapes instead.
  void print_name(std::string_view os_text);
  // print(before), print_name(name), print(after).
  void print_named(std::string_view before, std::string_view name, std::string_view after);

  void get_mode();
  void ret_mode();
  void go_xy(int x, int y);
  // On the alternate screen: blanks it and puts the cursor at the top left.
  void clear();

 private:
  void write_all(std::string_view bytes);

  int fd_;
  bool terminal_;
  bool alternate_ = false;
  Recoder to_terminal_;
};

// Writes one line "program: message (hint)" to standard error: what failed,
// on which file and why, for the user to act on. The hint and its brackets
// are left out when it is empty; names in the line are shown as
// Console::print_name shows them.
void report_error(std::string_view program, const Status& status, std::string_view hint = {});
// Whether the programs' Shift-JIS text converts to and from the locale's
// encoding (setlocale must have run). When it does not, writes one line that
// names the encoding and why to standard error, and returns false: the
// program then ends with status 1.
bool terminal_converts(std::string_view program);
// report_error for a dictionary or index file under KVT: the hint says how KVT
// is put in front of the names when that may be why the file is missing.
void report_dictionary_error(std::string_view program, const Status& status);

// printf into a std::string.
std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kvt
