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

#include "common/dos_text.h"

namespace kvt {

constexpr int kTabWidth = 4;

// How tab stops count the columns before them: every byte one (Shift-JIS
// text, where a double-byte character takes two columns in two bytes), or
// every character one (UTF-8 text, whose characters take one to four bytes).
enum class TabColumns { kBytes, kCharacters };

// Appends piece (text of one line, without its newline, whose first byte
// stands at the given column) to *out with its tabs expanded. Returns the
// column behind the piece.
size_t expand_tabs(std::string_view piece, size_t column, std::string* out,
                   TabColumns columns = TabColumns::kBytes);

// Counts the lines of the text in the open file fd, from its current position.
// Returns false on a read error.
bool count_lines(int fd, size_t* count);

// Delivers the text of an open file as pieces of its lines, holding no more
// than one read block whatever the length of a line. A piece that ends a line
// ends with '\n'; a long line comes in several pieces. Does not own the
// descriptor.
class LineReader {
 public:
  explicit LineReader(int fd, TabColumns columns = TabColumns::kBytes)
      : reader_(fd), columns_(columns) {}
  // Points *piece at the next piece (never empty); returns false at the end
  // of the text or on a read error (see failed()). The view is valid until
  // the next call.
  bool next(std::string_view* piece);
  bool failed() const { return reader_.failed(); }
  const std::string& error() const { return reader_.error(); }

 private:
  DosBlockReader reader_;
  TabColumns columns_;
  std::string_view block_;  // what is left of the current block
  bool block_has_tab_ = false;
  size_t column_ = 0;       // the column of the next byte in its line
  bool line_open_ = false;  // part of the current line has been delivered
  std::string expanded_;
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
