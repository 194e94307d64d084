// The replacement of one text on worker threads.
//
// The text is cut into chunks of about kChunkBytes, each converted on a
// thread of its own into its own buffer; the buffers are written in the
// text's order, with at most two chunks a thread in flight, so that memory
// stays the same for a text of any size. A chunk ends at a line end where
// one lies near its end; a longer line is cut behind a byte that ends every
// word and every character (an ASCII byte that is no letter or digit), with
// the column of the next byte carried into the next chunk for its tabs. A
// new conversion begins in the state that the one before is in right behind
// such a byte, so the output is the one a single pass writes.
#pragma once

#include <cstddef>
#include <string>

#include "common/line_store.h"
#include "common/lookup_table.h"
#include "converter/line_converter.h"
#include "converter/progress.h"
#include "converter/text_encoding.h"
#include "converter/word_tally.h"

namespace kvt {

constexpr size_t kChunkBytes = size_t{1} << 20;

// How every chunk of a text is converted.
struct ChunkJob {
  const LookupTable* lookup;
  TextEncoding encoding;      // the text's
  TextEncoding out_encoding;  // the output's
  bool crlf;                  // CR LF line ends in the output
  GluedWords glued;
  bool utf8;  // the text is UTF-8 (its words may hold letters beyond ASCII)
  size_t chunk_bytes = kChunkBytes;
};

// What a parallel conversion ends with: empty errors when all went well.
struct ParallelOutcome {
  size_t lines = 0;     // the lines converted
  size_t replaced = 0;  // characters that went out as '?' (OutputStream::replaced)
  std::string read_error;
  std::string write_error;
};

// Converts the first w lines of the text that in_fd delivers from its
// position into out_fd, as convert_lines with a ReplaceSink does, on jobs
// threads. Counts the words into *tally when it is given.
ParallelOutcome convert_in_parallel(int in_fd, size_t w, int out_fd, const ChunkJob& job,
                                    size_t jobs, WordTally* tally, ProgressCount* progress);

// The number of processors this process may run on.
size_t available_cores();

// A text cut into chunks, for the tests: the pieces, each with the column of
// its first byte, in order.
struct Chunk {
  std::string text;   // CRs dropped, up to a Ctrl-Z
  size_t column = 0;  // the column of its first byte in its line
};
// Cuts the text that fd delivers into chunks of about target bytes (the
// first w lines of it, a last line without a line end given one).
class ChunkCutter {
 public:
  ChunkCutter(int fd, size_t w, TabColumns columns, size_t target = kChunkBytes)
      : reader_(fd), lines_left_(w), columns_(columns), target_(target) {}
  // The next chunk; false at the end of the text or on a read error.
  bool next(Chunk* chunk);
  bool failed() const { return reader_.failed(); }
  const std::string& error() const { return reader_.error(); }

 private:
  // Where the text may be cut behind, or 0 when nowhere.
  size_t cut_point(std::string_view text) const;

  DosBlockReader reader_;
  size_t lines_left_;
  TabColumns columns_;
  size_t target_;
  std::string carry_;       // what was read behind the last cut
  size_t column_ = 0;       // the column of carry_'s first byte
  bool done_ = false;       // nothing more is read
  bool line_open_ = false;  // the last chunk ended inside a line
};

}  // namespace kvt
