// The replacement of one text on worker threads.
//
// The text is cut into chunks of about kChunkBytes, each read (with pread)
// and converted by one of a fixed set of worker threads into a buffer of a ring
// that holds one chunk more than there are threads; the buffers are written
// in the text's order and used again for later chunks, so that memory stays
// the same for a text of any size. A chunk ends at a
// line end; a line longer than a chunk is cut behind a byte that ends every
// word and every character (an ASCII byte that is no letter, digit or CR),
// with the column of the next byte carried into the next chunk for its tabs.
// A conversion begins in the state that the one before is in right behind
// such a byte, so the output is the one a single pass writes.
#pragma once

#include <cstddef>
#include <string>

#include "common/known_words.h"
#include "common/line_store.h"
#include "common/lookup_table.h"
#include "converter/conversion_plan.h"
#include "converter/line_converter.h"
#include "converter/progress.h"
#include "converter/text_source.h"
#include "converter/thread_pool.h"
#include "converter/word_tally.h"

namespace kvt {

constexpr size_t kChunkBytes = size_t{1} << 20;

// How every chunk of a text is converted: by the text's plan (a replacement,
// or a gloss format but html with no reading stage), with lookup's renderings
// in the text's encoding.
struct ChunkJob {
  const LookupTable* lookup;
  ConversionPlan plan;
  size_t chunk_bytes = kChunkBytes;
  const KnownWordList* known = nullptr;  // the graded replacement's known words, or none
};

// What a parallel conversion ends with: empty errors when all went well.
struct ParallelOutcome {
  size_t lines = 0;     // the lines converted
  size_t replaced = 0;  // characters that went out as '?' (OutputStream::replaced)
  std::string read_error;
  std::string write_error;
};

// Converts the text of the regular file in_fd, its first bytes bytes (those
// before its first Ctrl-Z), into out_fd, as convert_lines with a ReplaceSink
// (or convert_gloss_lines for a gloss format) does, on the threads of pool. A
// gloss format's chunks end at line ends only, as its writers lay out and
// count whole lines. Counts the words into *tally when it is given.
ParallelOutcome convert_in_parallel(int in_fd, size_t bytes, int out_fd, const ChunkJob& job,
                                    ThreadPool* pool, WordTally* tally, ProgressCount* progress);

// The number of processors this process may run on.
size_t available_cores();

// A piece of a text's bytes, to be converted on its own.
struct Chunk {
  size_t offset = 0;          // of its first byte in the text
  size_t length = 0;          // of its bytes as the file holds them, CRs in
  size_t column = 0;          // the column of its first byte in its line
  bool add_line_end = false;  // the last chunk of a text whose last line lacks its line end
  size_t first_line = 1;      // the number of its first line, where the job counts them
};
// Cuts the first bytes bytes of a text (those before its first Ctrl-Z) into
// chunks of about target bytes. It reads only the bytes around each cut,
// except in a line longer than a chunk.
class ChunkCutter {
 public:
  // whole_lines: every chunk ends at a line end (or the text's end), however
  // long its last line.
  ChunkCutter(const TextSource& text, size_t bytes, TabColumns columns, size_t target = kChunkBytes,
              bool whole_lines = false);
  // The next chunk; false behind the last, and on a read error (then
  // read_error() is errno's value).
  bool next(Chunk* chunk);
  int read_error() const { return read_error_; }

 private:
  // The bytes from..to of the text, read into buf_; false on a read error.
  bool read(size_t from, size_t to, std::string_view* out);
  // The offset behind the first byte of at..end that satisfies is_cut, or
  // kNone when none does (or on a read error).
  static constexpr size_t kNone = static_cast<size_t>(-1);
  template <typename IsCut>
  size_t cut_behind_first(size_t at, size_t end, IsCut is_cut);
  // The offset of the next chunk's end; *at_line_end tells whether a
  // newline stands right before it.
  size_t cut_point(bool* at_line_end);
  // The column behind the chunk from..to, whose first byte stands at column.
  size_t column_behind(size_t from, size_t to, size_t column);

  const TextSource& text_;
  size_t at_ = 0;  // where the next chunk begins
  size_t end_;
  TabColumns columns_;
  size_t target_;
  bool whole_lines_;
  size_t column_ = 0;  // the column of the byte at at_
  bool add_line_end_ = false;
  int read_error_ = 0;
  std::string buf_;
};

}  // namespace kvt
