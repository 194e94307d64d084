// Text lines as the converter and the viewer see them.
//
// A text file is read as a DOS text file (CR dropped, the first Ctrl-Z ends
// it). Every line ends with its newline; a last line without one gets one, so
// it is counted and treated like the others. Tabs become spaces up to the next
// stop, stops standing every kTabWidth columns on every line. All other bytes,
// NUL included, are kept as they are.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/dos_text.h"
#include "common/padded_view.h"

namespace kvt {

constexpr int kTabWidth = 4;

// How tab stops count the columns before them: every byte one (Shift-JIS
// text, where a double-byte character takes two columns in two bytes), or
// every character one (UTF-8 text, whose characters take one to four bytes).
enum class TabColumns { kBytes, kCharacters };

// Appends piece (text of one line, without its newline, whose first byte
// stands at the given column) to *out with its tabs expanded. Returns the
// column behind the piece. A null out only counts the columns.
size_t expand_tabs(std::string_view piece, size_t column, std::string* out,
                   TabColumns columns = TabColumns::kBytes);

// Who expands the tabs of the pieces a LineReader delivers: the reader, into
// a buffer of its own, or the caller, which then learns from tab_column()
// where each piece with a tab begins and so saves the copy of every line.
enum class Tabs { kExpanded, kLeftIn };

// Delivers the text of an open file as pieces of its lines, holding no more
// than one read block whatever the length of a line. A piece that ends a line
// ends with '\n'; a long line comes in several pieces, which with
// TabColumns::kCharacters (a UTF-8 text) never cut a character. Does not own
// the descriptor.
class LineReader {
 public:
  explicit LineReader(int fd, TabColumns columns = TabColumns::kBytes, Tabs tabs = Tabs::kExpanded)
      : reader_(std::in_place, fd), columns_(columns), tabs_(tabs) {}
  // Delivers the pieces of text, text read from a file already (CRs dropped,
  // up to a Ctrl-Z) whose first byte stands at column. A text that ends
  // inside a line ends there, with no newline added: a later part goes on.
  LineReader(std::string_view text, size_t column, TabColumns columns, Tabs tabs = Tabs::kExpanded)
      : columns_(columns),
        tabs_(tabs),
        block_(text),
        block_has_tab_(has_tab(text)),
        column_(column),
        block_end_(text.data() + text.size()) {}
  // Points *piece at the next piece (never empty); returns false at the end
  // of the text or on a read error (see failed()). The view is valid until
  // the next call.
  bool next(std::string_view* piece) {
    if (!cut(piece)) return false;
    piece_ = *piece;
    return true;
  }
  // With Tabs::kLeftIn: the column of the first byte of the last piece when
  // that piece may hold a tab, else kNoTab (it holds none).
  static constexpr size_t kNoTab = static_cast<size_t>(-1);
  size_t tab_column() const { return tab_column_; }
  // The last piece, with how far memory may be read behind it (bytes of no
  // meaning beyond the piece).
  PaddedView padded_piece() const { return PaddedView(piece_, readable_end_); }
  bool failed() const { return reader_ && reader_->failed(); }
  const std::string& error() const { return reader_->error(); }

 private:
  // next() but for keeping the piece.
  bool cut(std::string_view* piece);
  static bool has_tab(std::string_view block) { return block.find('\t') != std::string_view::npos; }

  std::optional<DosBlockReader> reader_;  // none for a text in memory
  TabColumns columns_;
  Tabs tabs_;
  size_t tab_column_ = kNoTab;
  std::string_view block_;  // what is left of the current block
  bool block_has_tab_ = false;
  size_t column_ = 0;                   // the column of the next byte in its line
  const char* block_end_ = nullptr;     // how far the block's memory may be read
  std::string_view piece_;              // the last piece
  const char* readable_end_ = nullptr;  // of the last piece
  bool line_open_ = false;              // part of the current line has been delivered
  std::string expanded_;
  std::string carried_;  // the start of a UTF-8 character that the end of the last block cut
  std::string joined_;   // those bytes and the piece behind them, as the last piece
};

// A whole text, for the viewer. Opening a file maps it; a thread of the
// store counts its lines behind the caller's back, from the start, so the
// first lines can be read at once while the count of a large text goes on. A
// line is cut out and expanded only when it is asked for. A mapped file that
// changes on disk while it is held changes what the store gives.
//
// Only the thread that opened the text reads its lines; known(), counted()
// and has() may be asked from any thread.
class LineStore {
 public:
  LineStore() = default;
  // Stops the count.
  ~LineStore();
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  // Takes the text of the open file fd (from its start) in place of what it
  // held. Returns false and sets *err when it cannot be read.
  bool fileread(int fd, std::string* err);
  // Takes text given as the bytes of a file.
  void load(std::string raw);
  // Takes, in place of what it held, the text of the bytes of a file that
  // the caller keeps in memory (another store's bytes()), without a copy;
  // they must stay until the store ends or takes another text.
  void borrow(std::string_view raw);
  // The bytes of the text as the store holds them (mapped, owned or
  // borrowed), up to the end of the file: a Ctrl-Z in them ends the text.
  // Valid while the store holds the text.
  std::string_view bytes() const { return text_; }

  // The lines counted so far; the final count once counted().
  size_t known() const { return known_.load(std::memory_order_acquire); }
  bool counted() const { return counted_.load(std::memory_order_acquire); }
  // Whether line i exists; waits for the count only while it has not come
  // that far.
  bool has(size_t i) { return i < known() || has_beyond(i); }
  // The number of lines; waits for the count to end.
  size_t size();
  // Line i (has(i) was true), ending with '\n'; valid until the next call.
  std::string_view line(size_t i);

 private:
  void release();
  void start_count();
  void count();
  bool has_beyond(size_t i);
  size_t start_of(size_t i);
  // The end of the text that line i (< known()) lies in: all of it, or the
  // blocks counted when i was known.
  size_t counted_end() const;

  std::string owned_;
  void* map_ = nullptr;
  size_t map_size_ = 0;
  std::string_view text_;  // everything mapped or owned; the count finds the Ctrl-Z
  // newlines before each block of kBlock bytes, written by the count for the
  // blocks it has passed (blocks_) before they are published
  std::vector<size_t> newlines_before_;
  std::atomic<size_t> blocks_{0};
  std::atomic<size_t> known_{0};
  std::atomic<bool> counted_{false};
  std::atomic<size_t> length_{0};  // the text's length once counted
  std::atomic<bool> stop_{false};
  std::mutex mutex_;  // with progress_: wakes a caller that waits for a line
  std::condition_variable progress_;
  std::thread counter_;

  size_t last_line_ = 0;  // the line asked for last, and its start
  size_t last_start_ = 0;
  std::string scratch_;
};

}  // namespace kvt
