#include "converter/parallel_convert.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <future>
#include <thread>

#include "common/dos_text.h"
#include "common/mapped_file.h"
#include "common/unique_fd.h"
#include "converter/divide.h"
#include "converter/output_stream.h"

namespace kvt {

namespace {

// One chunk converted: its bytes in the output's form and its figures.
struct Converted {
  std::string bytes;
  WordTally tally{false};
  size_t lines = 0;
  size_t replaced = 0;
};

Converted convert_chunk(const Chunk& chunk, const ChunkJob& job, bool count, bool keep_unknown) {
  std::string text;
  text.reserve(chunk.raw.size() + 1);
  append_without_cr(chunk.raw, &text);
  if (chunk.add_line_end) text.push_back('\n');
  Converted c;
  c.tally = WordTally(keep_unknown);
  OutputStream out(&c.bytes, job.encoding, job.out_encoding, job.crlf);
  LineReader lines(text, chunk.column, job.utf8 ? TabColumns::kCharacters : TabColumns::kBytes);
  ReplaceSink sink(&out);
  ProgressCount quiet(nullptr, false);
  c.lines = convert_lines(&lines, static_cast<size_t>(-1), *job.lookup, &sink, out,
                          count ? &c.tally : nullptr, &quiet, job.glued, job.utf8);
  out.flush();
  c.replaced = out.replaced();
  return c;
}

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
                                    size_t jobs, WordTally* tally, ProgressCount* progress) {
  ParallelOutcome outcome;
  const MappedFile text(in_fd, bytes);
  if (bytes > 0 && !text.mapped()) {
    outcome.read_error = std::strerror(errno);
    return outcome;
  }
  ChunkCutter cutter(text.bytes(), job.utf8 ? TabColumns::kCharacters : TabColumns::kBytes,
                     job.chunk_bytes);
  const bool keep_unknown = tally && tally->keeps_unknown();
  std::deque<std::pair<std::string_view, std::future<Converted>>> in_flight;
  // Writes out the oldest chunk once it is converted.
  auto write_oldest = [&] {
    const Converted c = in_flight.front().second.get();
    text.release(in_flight.front().first);
    in_flight.pop_front();
    if (!outcome.write_error.empty()) return;
    if (!write_all(out_fd, c.bytes.data(), c.bytes.size())) {
      outcome.write_error = std::strerror(errno);
      return;
    }
    if (tally) tally->merge(c.tally);
    outcome.lines += c.lines;
    outcome.replaced += c.replaced;
    // The count shows every 256th line, as a single pass shows it.
    progress->tick(outcome.lines & ~size_t{255});
  };
  for (Chunk chunk; outcome.write_error.empty() && cutter.next(&chunk);) {
    // One chunk more than the threads keeps them all at work while the
    // oldest is written.
    if (in_flight.size() > jobs) write_oldest();
    in_flight.emplace_back(chunk.raw,
                           std::async(std::launch::async, [&job, tally, keep_unknown, chunk] {
                             return convert_chunk(chunk, job, tally != nullptr, keep_unknown);
                           }));
  }
  while (!in_flight.empty()) write_oldest();
  progress->finish(outcome.lines);
  return outcome;
}

size_t available_cores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<size_t>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace kvt
