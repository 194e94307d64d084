#include "converter/parallel_convert.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "common/dos_text.h"
#include "common/newline_count.h"
#include "common/unique_fd.h"
#include "converter/divide.h"
#include "converter/gloss_pass.h"
#include "converter/graded_replace.h"
#include "converter/io/output_stream.h"

namespace kvt {

namespace {

// The bytes read at a time around a cut.
constexpr size_t kLook = 4096;

// A chunk's place in the ring of chunks in flight, with the buffers its
// conversion fills. They are kept from chunk to chunk: fresh buffers of a
// chunk's size would be fresh pages, each a fault, for every chunk.
struct Slot {
  Slot(const ChunkJob& job, bool keep_unknown)
      : out(&bytes, job.plan.encoding, job.plan.output.encoding, job.plan.output.crlf),
        tally(keep_unknown) {
    // Room for a chunk's conversion from the start: a buffer that grows on a
    // worker is mapped anew and unmapped at each step, and every unmapping
    // stops all the other workers for a moment. Pages never written take no
    // memory. A gloss format writes more than its text: tsv, whose rows
    // repeat each word with its line, column and rendering, about 3.5 times.
    bytes.reserve((job.plan.format == Format::kReplace ? 2 : 6) * job.chunk_bytes);
  }

  Chunk chunk;
  std::string read;   // the chunk as the file holds it, when it is read from a file
  std::string text;   // the chunk without its CRs, when it needs that copy
  std::string bytes;  // its conversion in the output's form
  OutputStream out;   // writes into bytes
  WordTally tally;
  size_t lines = 0;
  size_t replaced = 0;  // out.replaced() before this chunk
  bool done = false;
  int read_error = 0;          // errno's value when the chunk could not be read
  std::exception_ptr failure;  // what its conversion threw (out of memory)
};

// Converts slot->chunk of source into slot->bytes (empty) and slot->tally (clear).
void convert_chunk(const TextSource& source, const ChunkJob& job, bool count, Slot* slot) {
  const Chunk& chunk = slot->chunk;
  std::string_view text;
  if (!source.read(chunk.offset, chunk.length, &slot->read, &text)) {
    slot->read_error = errno;
    return;
  }
  if (chunk.add_line_end || text.find('\r') != std::string_view::npos) {
    slot->text.clear();
    append_without_cr(text, &slot->text);
    if (chunk.add_line_end) slot->text.push_back('\n');
    text = slot->text;
  }
  LineReader lines(text, chunk.column, job.plan.tab_columns, job.plan.tabs);
  ProgressCount quiet(nullptr, false);
  slot->replaced = slot->out.replaced();
  WordTally* const tally = count ? &slot->tally : nullptr;
  if (job.plan.format != Format::kReplace) {
    GlossContext context;
    context.encoding = job.plan.encoding;
    context.width = job.plan.width;
    context.first_line = chunk.first_line;
    const GlossPass pass{&lines, static_cast<size_t>(-1), job.lookup,    &slot->out,  tally,
                         &quiet, job.plan.glued,          job.plan.utf8, &slot->lines};
    // Only html's writer, which never goes on threads, can fail on its own.
    convert_gloss_lines(job.plan.format, pass, context);
  } else if (job.known) {
    slot->lines = convert_graded_lines(&lines, static_cast<size_t>(-1), *job.lookup, &slot->out,
                                       job.known, tally, &quiet, job.plan.glued, job.plan.utf8);
  } else {
    ReplaceSink sink(&slot->out);
    slot->lines = convert_lines(&lines, static_cast<size_t>(-1), *job.lookup, &sink, slot->out,
                                tally, &quiet, job.plan.glued, job.plan.utf8);
  }
  slot->out.flush();
  slot->replaced = slot->out.replaced() - slot->replaced;
}

// Converts the slots handed to it on a pool's threads, in the order they
// are handed over. Ending it waits for the chunks handed over.
class ChunkWorkers {
 public:
  ChunkWorkers(const TextSource& source, const ChunkJob& job, bool count, ThreadPool* pool)
      : source_(source), job_(job), count_(count), group_(pool) {}

  // Throws std::bad_alloc when no thread can be started.
  void convert(Slot* slot) {
    slot->done = false;
    group_.run([this, slot] {
      try {
        convert_chunk(source_, job_, count_, slot);
      } catch (...) {
        slot->failure = std::current_exception();
      }
      std::lock_guard lock(mu_);
      slot->done = true;
      converted_.notify_all();
    });
  }
  // Waits until slot is converted; throws what its conversion threw.
  void wait(Slot* slot) {
    std::unique_lock lock(mu_);
    converted_.wait(lock, [slot] { return slot->done; });
    if (slot->failure) std::rethrow_exception(std::exchange(slot->failure, nullptr));
  }

 private:
  const TextSource& source_;
  const ChunkJob& job_;
  const bool count_;
  std::mutex mu_;
  std::condition_variable converted_;  // a slot is done
  TaskGroup group_;                    // last: its tasks end before the rest
};

// Numbers the chunks of a text in order: each chunk's first line is the one
// behind the newlines of the chunks before it.
class LineNumbers {
 public:
  explicit LineNumbers(const TextSource& text) : text_(text) {}
  // Sets chunk->first_line and counts its newlines; false on a read error.
  bool number(Chunk* chunk) {
    chunk->first_line = next_;
    for (size_t at = chunk->offset; at < chunk->offset + chunk->length;) {
      std::string_view bytes;
      const size_t n = std::min(kBlockSize, chunk->offset + chunk->length - at);
      if (!text_.read(at, n, &buf_, &bytes)) return false;
      if (bytes.empty()) break;
      next_ += count_newlines(bytes.data(), bytes.size()).newlines;
      at += bytes.size();
    }
    return true;
  }

 private:
  const TextSource& text_;
  size_t next_ = 1;
  std::string buf_;
};

// Whether a cut right behind byte c leaves the conversion in the state it
// starts in: no word goes on, and no character waits for its trail byte (a
// CR would, since it is dropped before the bytes are read as characters).
bool starts_afresh_behind(unsigned char c) { return c < 0x80 && !is_word_char(c) && c != '\r'; }

}  // namespace

ChunkCutter::ChunkCutter(const TextSource& text, size_t bytes, TabColumns columns, size_t target,
                         bool whole_lines)
    : text_(text),
      end_(bytes),
      columns_(columns),
      target_(std::max<size_t>(target, 1)),
      whole_lines_(whole_lines) {
  // A last line without a newline gets one, as a single pass gives it.
  for (size_t to = end_; to > 0;) {
    const size_t from = to - std::min(to, kLook);
    std::string_view look;
    if (!read(from, to, &look)) return;
    const size_t last = look.find_last_not_of('\r');
    if (last != std::string_view::npos) {
      add_line_end_ = look[last] != '\n';
      break;
    }
    to = from;
  }
}

bool ChunkCutter::read(size_t from, size_t to, std::string_view* out) {
  if (!text_.read(from, to - from, &buf_, out)) {
    read_error_ = errno;
    return false;
  }
  // A file that shrank since its length was taken ends where it ends now.
  if (out->size() < to - from) end_ = std::min(end_, from + out->size());
  return true;
}

template <typename IsCut>
size_t ChunkCutter::cut_behind_first(size_t at, size_t end, IsCut is_cut) {
  for (std::string_view look; at < end; at += look.size()) {
    if (!read(at, std::min(end, at + kLook), &look) || look.empty()) return kNone;
    const auto found = std::find_if(look.begin(), look.end(),
                                    [&](char c) { return is_cut(static_cast<unsigned char>(c)); });
    if (found != look.end()) return at + static_cast<size_t>(found - look.begin()) + 1;
  }
  return kNone;
}

size_t ChunkCutter::cut_point(bool* at_line_end) {
  *at_line_end = false;
  const size_t rest = end_ - at_;
  if (rest <= target_) return end_;
  const size_t window = at_ + std::min(rest, 2 * target_);
  const auto is_lf = [](unsigned char c) { return c == '\n'; };
  const size_t lf = cut_behind_first(at_ + target_ - 1, window, is_lf);
  *at_line_end = lf != kNone;
  if (lf != kNone) return lf;
  if (whole_lines_ && read_error_ == 0) {
    const size_t next_lf = cut_behind_first(window, end_, is_lf);
    *at_line_end = next_lf != kNone;
    return next_lf != kNone ? next_lf : end_;
  }
  if (window >= end_ || read_error_ != 0) return std::min(window, end_);
  // A line longer than a chunk: behind the last fit byte of the window, or
  // the first one behind it.
  std::string_view whole;
  if (!read(at_, window, &whole)) return window;
  for (size_t i = whole.size(); i > 0; --i) {
    if (starts_afresh_behind(static_cast<unsigned char>(whole[i - 1]))) return at_ + i;
  }
  const size_t fit = cut_behind_first(window, end_, starts_afresh_behind);
  return fit != kNone ? fit : end_;
}

size_t ChunkCutter::column_behind(size_t from, size_t to, size_t column) {
  // Where the chunk's last line begins: behind its last newline, looked for
  // from its end back.
  size_t line = from;
  for (size_t end = to; end > from;) {
    const size_t start = end - std::min(end - from, kLook);
    std::string_view look;
    if (!read(start, end, &look)) return 0;
    const size_t lf = look.rfind('\n');
    if (lf != std::string_view::npos) {
      line = start + lf + 1;
      column = 0;
      break;
    }
    end = start;
  }
  std::string_view bytes;
  if (!read(line, to, &bytes)) return 0;
  std::string without_cr;
  append_without_cr(bytes, &without_cr);
  return expand_tabs(without_cr, column, nullptr, columns_);
}

bool ChunkCutter::next(Chunk* chunk) {
  if (at_ >= end_ || read_error_ != 0) return false;
  bool at_line_end;
  const size_t cut = cut_point(&at_line_end);
  if (read_error_ != 0 || cut <= at_) return false;
  *chunk = Chunk{at_, cut - at_, column_, cut == end_ && add_line_end_};
  // The column behind the chunk, for a line that goes on; behind a newline,
  // or behind the last chunk, there is none to look for.
  column_ = at_line_end || cut == end_ ? 0 : column_behind(at_, cut, column_);
  at_ = cut;
  return read_error_ == 0;
}

ParallelOutcome convert_in_parallel(int in_fd, size_t bytes, int out_fd, const ChunkJob& job,
                                    ThreadPool* pool, WordTally* tally, ProgressCount* progress) {
  ParallelOutcome outcome;
  // A file cut short since its survey is read as far as it goes now.
  struct stat st;
  if (::fstat(in_fd, &st) == 0 && static_cast<uint64_t>(st.st_size) < bytes) {
    bytes = static_cast<size_t>(st.st_size);
  }
  const TextSource text(in_fd, bytes);
  const bool gloss = job.plan.format != Format::kReplace;
  ChunkCutter cutter(text, bytes, job.plan.tab_columns, job.chunk_bytes, gloss);
  // tsv's rows name their lines: each chunk is given the number of its first.
  const bool numbered = job.plan.format == Format::kTsv;
  LineNumbers numbers(text);
  const bool keep_unknown = tally && tally->keeps_unknown();
  // One slot more than the threads keeps them all at work while the oldest
  // chunk is written.
  std::vector<std::unique_ptr<Slot>> ring;
  for (size_t i = 0; i <= pool->size(); ++i) {
    ring.push_back(std::make_unique<Slot>(job, keep_unknown));
  }
  ChunkWorkers workers(text, job, tally != nullptr, pool);
  size_t oldest = 0;  // chunks handed over and not yet written: oldest up to next
  size_t next = 0;
  // Writes out the oldest chunk once it is converted.
  auto write_oldest = [&] {
    Slot& slot = *ring[oldest++ % ring.size()];
    workers.wait(&slot);
    if (slot.read_error != 0 && outcome.read_error.empty()) {
      outcome.read_error = std::strerror(slot.read_error);
    }
    if (!outcome.read_error.empty()) return;
    if (!outcome.write_error.empty()) return;
    if (!write_all(out_fd, slot.bytes.data(), slot.bytes.size())) {
      outcome.write_error = std::strerror(errno);
      return;
    }
    slot.bytes.clear();
    if (tally) {
      tally->merge(slot.tally);
      slot.tally = WordTally(keep_unknown);
    }
    outcome.lines += slot.lines;
    outcome.replaced += slot.replaced;
    // The count shows every 256th line, as a single pass shows it.
    progress->tick(outcome.lines & ~size_t{255});
  };
  for (Chunk chunk;
       outcome.write_error.empty() && outcome.read_error.empty() && cutter.next(&chunk);) {
    if (numbered && !numbers.number(&chunk)) {
      outcome.read_error = std::strerror(errno);
      break;
    }
    if (next - oldest == ring.size()) write_oldest();
    Slot& slot = *ring[next++ % ring.size()];
    slot.chunk = chunk;
    workers.convert(&slot);
  }
  // A text without a byte gets what its format writes for none (tsv's header row).
  if (gloss && next == 0 && outcome.read_error.empty() && cutter.read_error() == 0) {
    Slot& slot = *ring[next++ % ring.size()];
    slot.chunk = Chunk{};
    workers.convert(&slot);
  }
  // With nothing left to hand over, each slot's buffers go once it is
  // written, while the workers finish the others.
  while (oldest < next) {
    const size_t i = oldest % ring.size();
    write_oldest();
    ring[i].reset();
  }
  if (cutter.read_error() != 0 && outcome.read_error.empty()) {
    outcome.read_error = std::strerror(cutter.read_error());
  }
  progress->finish(outcome.lines);
  return outcome;
}

size_t available_cores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<size_t>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace kvt
