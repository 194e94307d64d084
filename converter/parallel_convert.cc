#include "converter/parallel_convert.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <future>
#include <thread>

#include "common/unique_fd.h"
#include "converter/divide.h"
#include "converter/output_stream.h"

namespace kvt {

namespace {

// The offset just behind the n-th newline of text, or npos when it holds fewer.
size_t behind_line(std::string_view text, size_t n) {
  if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) < n) {
    return std::string_view::npos;
  }
  size_t at = 0;
  for (; n > 0; --n) at = text.find('\n', at) + 1;
  return at;
}

// One chunk converted: its bytes in the output's form and its figures.
struct Converted {
  std::string bytes;
  WordTally tally{false};
  size_t lines = 0;
  size_t replaced = 0;
};

Converted convert_chunk(const Chunk& chunk, const ChunkJob& job, bool count, bool keep_unknown) {
  Converted c;
  c.tally = WordTally(keep_unknown);
  OutputStream out(&c.bytes, job.encoding, job.out_encoding, job.crlf);
  LineReader lines(chunk.text, chunk.column,
                   job.utf8 ? TabColumns::kCharacters : TabColumns::kBytes);
  ReplaceSink sink(&out);
  ProgressCount quiet(nullptr, false);
  c.lines = convert_lines(&lines, static_cast<size_t>(-1), *job.lookup, &sink, out,
                          count ? &c.tally : nullptr, &quiet, job.glued, job.utf8);
  out.flush();
  c.replaced = out.replaced();
  return c;
}

}  // namespace

size_t ChunkCutter::cut_point(std::string_view text) const {
  const size_t lf = text.rfind('\n');
  if (lf != std::string_view::npos) return lf + 1;
  // Behind an ASCII byte that is no word character no word goes on, no
  // character is cut, and no double-byte character waits for its trail.
  for (size_t i = text.size(); i > 0; --i) {
    const auto c = static_cast<unsigned char>(text[i - 1]);
    if (c < 0x80 && !is_word_char(c)) return i;
  }
  return 0;
}

bool ChunkCutter::next(Chunk* chunk) {
  std::string text = std::exchange(carry_, std::string());
  chunk->column = column_;
  size_t cut = 0;
  for (size_t want = target_;; want *= 2) {
    while (!done_ && text.size() < want) {
      std::string_view block;
      if (!reader_.next(&block)) {
        done_ = true;
        break;
      }
      text.append(block);
    }
    // The lines asked for end the text, as they end a single pass.
    const size_t limit = behind_line(text, lines_left_);
    if (limit != std::string_view::npos) {
      text.resize(limit);
      done_ = true;
    } else if (done_ && (text.empty() ? line_open_ : text.back() != '\n')) {
      text.push_back('\n');  // a last line without a newline gets one
    }
    if (done_) {
      cut = text.size();
      break;
    }
    // A line with no place to cut in it grows the chunk.
    cut = cut_point(text);
    if (cut != 0) break;
  }
  carry_ = text.substr(cut);
  text.resize(cut);
  const size_t lf = text.rfind('\n');
  column_ = lf == std::string::npos
                ? expand_tabs(text, chunk->column, nullptr, columns_)
                : expand_tabs(std::string_view(text).substr(lf + 1), 0, nullptr, columns_);
  lines_left_ -= static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  if (!text.empty()) line_open_ = text.back() != '\n';
  chunk->text = std::move(text);
  return !chunk->text.empty();
}

ParallelOutcome convert_in_parallel(int in_fd, size_t w, int out_fd, const ChunkJob& job,
                                    size_t jobs, WordTally* tally, ProgressCount* progress) {
  ParallelOutcome outcome;
  ChunkCutter cutter(in_fd, w, job.utf8 ? TabColumns::kCharacters : TabColumns::kBytes,
                     job.chunk_bytes);
  const bool keep_unknown = tally && tally->keeps_unknown();
  std::deque<std::future<Converted>> in_flight;
  // Writes out the oldest chunk once it is converted.
  auto write_oldest = [&] {
    const Converted c = in_flight.front().get();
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
    if (in_flight.size() >= 2 * jobs) write_oldest();
    in_flight.push_back(
        std::async(std::launch::async, [&job, tally, keep_unknown, c = std::move(chunk)] {
          return convert_chunk(c, job, tally != nullptr, keep_unknown);
        }));
  }
  while (!in_flight.empty()) write_oldest();
  if (cutter.failed()) outcome.read_error = cutter.error();
  progress->finish(outcome.lines);
  return outcome;
}

size_t available_cores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<size_t>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace kvt
