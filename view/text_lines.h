// The lines of the text the viewer shows.
//
// The file is read as a DOS text (CR dropped, the first Ctrl-Z ends it), its
// lines as the line store gives them: tabs expanded to stops every 4 columns
// on every line, NUL an ordinary byte, a last line without a newline given
// one. Opening a file maps it and counts its lines in one pass; a line is
// cut out and expanded only when it is asked for, so a large file shows its
// first page as soon as its lines are counted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kvt {

class TextLines {
 public:
  TextLines() = default;
  ~TextLines();
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;

  // Takes the text of the open file fd (from its start) in place of what it
  // held. Returns false and sets *err when it cannot be read.
  bool fileread(int fd, std::string* err);
  // Takes text given as the bytes of a file.
  void load(std::string raw);

  size_t size() const { return lines_; }
  // Line i (0 <= i < size()), ending with '\n'; valid until the next call.
  std::string_view line(size_t i);

 private:
  void release();
  void count();
  size_t start_of(size_t i);

  std::string owned_;
  void* map_ = nullptr;
  size_t map_size_ = 0;
  std::string_view text_;
  size_t lines_ = 0;
  std::vector<size_t> newlines_before_;  // newlines before each block of kBlock bytes
  size_t last_line_ = 0;                 // the line asked for last, and its start
  size_t last_start_ = 0;
  std::string scratch_;
};

}  // namespace kvt
