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

// A whole text held in memory, one entry per line.
class LineStore {
 public:
  // Loads the text of the open file fd (from its start) in place of what the
  // store held. Returns false and sets *err on a read error.
  bool fileread(int fd, std::string* err);
  // Loads text given as the bytes of a file.
  void load(std::string raw);

  size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  // Line i (0 <= i < size()), ending with '\n'.
  std::string_view line(size_t i) const {
    return std::string_view(text_).substr(starts_[i], starts_[i + 1] - starts_[i]);
  }

 private:
  std::string text_;
  std::vector<size_t> starts_;  // start of each line, then the end of the text
};

}  // namespace kvt
