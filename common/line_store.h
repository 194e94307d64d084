// Text lines as the converter and the viewer see them.
//
// A text file is read as a DOS text file (CR dropped, the first Ctrl-Z ends
// it). Every line ends with its newline; a last line without one gets one, so
// it is counted and treated like the others. Tabs become spaces up to the next
// stop, stops standing every kTabWidth columns on every line. All other bytes,
// NUL included, are kept as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kvt {

constexpr int kTabWidth = 4;

// Appends line (a piece of text that starts at column 0 of its line and holds
// no newline) to *out with its tabs expanded.
void expand_tabs(std::string_view line, std::string* out);

// Counts the lines of the text in the open file fd, from its current position.
// Returns false on a read error.
bool count_lines(int fd, size_t* count);

// Delivers the lines of an open file one at a time, without holding more than
// one line and one read block. Does not own the descriptor.
class LineReader {
 public:
  explicit LineReader(int fd);
  // Points *line at the next line (tabs expanded, ending with '\n'); returns
  // false at the end or on a read error (see failed()). The view is valid
  // until the next call.
  bool next(std::string_view* line);
  bool failed() const { return failed_; }

 private:
  bool refill();

  int fd_;
  std::string block_;
  size_t pos_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  bool plain_block_ = false;  // the block holds no tab and no CR
  std::string line_;
};

// A whole text, for the viewer. Opening a file maps it and counts its lines
// in one pass; a line is cut out and expanded only when it is asked for, so a
// large file shows its first page as soon as its lines are counted. A mapped
// file that changes on disk while it is held changes what the store gives.
class LineStore {
 public:
  LineStore() = default;
  ~LineStore();
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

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
