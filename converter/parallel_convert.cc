#include "converter/parallel_convert.h"

#include <sched.h>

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
#include "common/mapped_file.h"
#include "common/unique_fd.h"
#include "converter/divide.h"
#include "converter/output_stream.h"

namespace kvt {

namespace {

constexpr size_t kReleaseBytes = size_t{8} << 20;
constexpr size_t kMappedBlock = size_t{2} << 20;

// The start of the mapped block that holds the byte at p.
const char* block_start(const char* p) {
  return p - (reinterpret_cast<uintptr_t>(p) & (kMappedBlock - 1));
}
// A chunk's place in the ring of chunks in flight, with the buffers its
// conversion fills. They are kept from chunk to chunk: fresh buffers of a
// chunk's size would be fresh pages, each a fault, for every chunk.
struct Slot {
  Slot(const ChunkJob& job, bool keep_unknown)
      : out(&bytes, job.encoding, job.out_encoding, job.crlf), tally(keep_unknown) {
    // Room for a chunk's conversion from the start: a buffer that grows on a
    // worker is mapped anew and unmapped at each step, and every unmapping
    // stops all the other workers for a moment. Pages never written take no
    // memory.
    bytes.reserve(2 * job.chunk_bytes);
  }

  Chunk chunk;
  std::string text;   // the chunk without its CRs, when it needs that copy
  std::string bytes;  // its conversion in the output's form
  OutputStream out;   // writes into bytes
  WordTally tally;
  size_t lines = 0;
  size_t replaced = 0;  // out.replaced() before this chunk
  bool done = false;
  std::exception_ptr failure;  // what its conversion threw (out of memory)
};

// Converts slot->chunk into slot->bytes (empty) and slot->tally (clear).
void convert_chunk(const ChunkJob& job, bool count, Slot* slot) {
  const Chunk& chunk = slot->chunk;
  std::string_view text = chunk.raw;
  if (chunk.add_line_end || text.find('\r') != std::string_view::npos) {
    slot->text.clear();
    append_without_cr(chunk.raw, &slot->text);
    if (chunk.add_line_end) slot->text.push_back('\n');
    text = slot->text;
  }
  LineReader lines(text, chunk.column, job.utf8 ? TabColumns::kCharacters : TabColumns::kBytes,
                   job.utf8 ? Tabs::kExpanded : Tabs::kLeftIn);
  ReplaceSink sink(&slot->out);
  ProgressCount quiet(nullptr, false);
  slot->replaced = slot->out.replaced();
  slot->lines = convert_lines(&lines, static_cast<size_t>(-1), *job.lookup, &sink, slot->out,
                              count ? &slot->tally : nullptr, &quiet, job.glued, job.utf8);
  slot->out.flush();
  slot->replaced = slot->out.replaced() - slot->replaced;
}

// Converts the slots handed to it on a pool's threads, in the order they
// are handed over. Ending it waits for the chunks handed over.
class ChunkWorkers {
 public:
  ChunkWorkers(const ChunkJob& job, bool count, ThreadPool* pool)
      : job_(job), count_(count), group_(pool) {}

  // Throws std::bad_alloc when no thread can be started.
  void convert(Slot* slot) {
    slot->done = false;
    group_.run([this, slot] {
      try {
        convert_chunk(job_, count_, slot);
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
  const ChunkJob& job_;
  const bool count_;
  std::mutex mu_;
  std::condition_variable converted_;  // a slot is done
  TaskGroup group_;                    // last: its tasks end before the rest
};

// Whether a cut right behind byte c leaves the conversion in the state it
// starts in: no word goes on, and no character waits for its trail byte (a
// CR would, since it is dropped before the bytes are read as characters).
bool starts_afresh_behind(unsigned char c) { return c < 0x80 && !is_word_char(c) && c != '\r'; }

}  // namespace

ChunkCutter::ChunkCutter(std::string_view raw, TabColumns columns, size_t target)
    : rest_(raw), columns_(columns), target_(std::max<size_t>(target, 1)) {
  // A last line without a newline gets one, as a single pass gives it.
  const size_t last = raw.find_last_not_of('\r');
  add_line_end_ = last != std::string_view::npos && raw[last] != '\n';
}

size_t ChunkCutter::cut_point() const {
  if (rest_.size() <= target_) return rest_.size();
  const size_t lf = rest_.find('\n', target_ - 1);
  const size_t window = std::min(rest_.size(), 2 * target_);
  if (lf < window) return lf + 1;
  if (rest_.size() == window) return rest_.size();
  // A line longer than a chunk: behind the last fit byte of the window, or
  // the first one behind it.
  for (size_t i = window; i > 0; --i) {
    if (starts_afresh_behind(static_cast<unsigned char>(rest_[i - 1]))) return i;
  }
  const size_t line_end = std::min(lf, rest_.size() - 1);
  for (size_t i = window; i < line_end; ++i) {
    if (starts_afresh_behind(static_cast<unsigned char>(rest_[i]))) return i + 1;
  }
  return line_end + 1;
}

bool ChunkCutter::next(Chunk* chunk) {
  if (rest_.empty()) return false;
  const size_t cut = cut_point();
  chunk->raw = rest_.substr(0, cut);
  chunk->column = column_;
  rest_.remove_prefix(cut);
  chunk->add_line_end = rest_.empty() && add_line_end_;
  // The column behind the chunk, for a line that goes on.
  const size_t lf = chunk->raw.rfind('\n');
  if (lf + 1 == chunk->raw.size()) {
    column_ = 0;
  } else {
    std::string line;
    append_without_cr(lf == std::string_view::npos ? chunk->raw : chunk->raw.substr(lf + 1), &line);
    column_ = expand_tabs(line, lf == std::string_view::npos ? column_ : 0, nullptr, columns_);
  }
  return true;
}

ParallelOutcome convert_in_parallel(int in_fd, size_t bytes, int out_fd, const ChunkJob& job,
                                    ThreadPool* pool, WordTally* tally, ProgressCount* progress) {
  ParallelOutcome outcome;
  const MappedFile text(in_fd, bytes);
  if (bytes > 0 && !text.mapped()) {
    outcome.read_error = std::strerror(errno);
    return outcome;
  }
  ChunkCutter cutter(text.bytes(), job.utf8 ? TabColumns::kCharacters : TabColumns::kBytes,
                     job.chunk_bytes);
  const bool keep_unknown = tally && tally->keeps_unknown();
  // One slot more than the threads keeps them all at work while the oldest
  // chunk is written.
  std::vector<std::unique_ptr<Slot>> ring;
  for (size_t i = 0; i <= pool->size(); ++i) {
    ring.push_back(std::make_unique<Slot>(job, keep_unknown));
  }
  ChunkWorkers workers(job, tally != nullptr, pool);
  size_t oldest = 0;  // chunks handed over and not yet written: oldest up to next
  size_t next = 0;
  // The text read and not yet let go: its pages are let go in stretches of
  // kReleaseBytes, since each letting go stops every worker for a moment.
  const char* kept = text.bytes().data();
  // Writes out the oldest chunk once it is converted.
  auto write_oldest = [&] {
    Slot& slot = *ring[oldest++ % ring.size()];
    workers.wait(&slot);
    // A fault maps what the file's cache holds around the byte read, up to
    // the aligned block of kMappedBlock that holds it: the pages let go end
    // below the block where the chunks still in flight begin, or a worker
    // would map them again.
    const char* const read_end = slot.chunk.raw.data() + slot.chunk.raw.size();
    const char* const unused = block_start(read_end);
    if (unused > kept && static_cast<size_t>(unused - kept) >= kReleaseBytes) {
      text.release(std::string_view(kept, static_cast<size_t>(unused - kept)));
      kept = unused;
    }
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
  for (Chunk chunk; outcome.write_error.empty() && cutter.next(&chunk);) {
    if (next - oldest == ring.size()) write_oldest();
    Slot& slot = *ring[next++ % ring.size()];
    slot.chunk = chunk;
    workers.convert(&slot);
  }
  // With nothing left to hand over, each slot's buffers go once it is
  // written, while the workers finish the others.
  while (oldest < next) {
    const size_t i = oldest % ring.size();
    write_oldest();
    ring[i].reset();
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
