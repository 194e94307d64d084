#include "converter/text_survey.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "common/dos_text.h"
#include "common/newline_count.h"
#include "common/unique_fd.h"
#include "converter/io/text_encoding.h"
#include "converter/text_source.h"

namespace kvt {

namespace {

// Eight bytes a step: the survey reads every byte of a text before its
// conversion can begin.
bool has_high_byte(std::string_view block) {
  const char* p = block.data();
  const char* const end = p + block.size();
  uint64_t any = 0;
  for (uint64_t eight; end - p >= 8; p += 8) {
    std::memcpy(&eight, p, 8);
    any |= eight;
  }
  for (; p < end; ++p) any |= static_cast<unsigned char>(*p);
  return (any & 0x8080808080808080ull) != 0;
}

// What one range of a text holds before its first Ctrl-Z: enough to put
// the survey together without looking at the text again.
struct RangeSurvey {
  enum class Utf8 { kAscii, kValid, kInvalid };
  size_t newlines = 0;
  size_t length = 0;                         // its bytes before its first Ctrl-Z
  size_t first_lf = std::string_view::npos;  // the offset of its first newline
  bool cr_before_lf = false;                 // a CR stands before that newline in the range
  bool ends_with_cr = false;                 // its last byte is a CR
  int last_not_cr = -1;                      // its last byte that is no CR; -1 for none
  // A range begins at an ASCII byte, so a UTF-8 sequence that its end cuts
  // is cut in the text too: valid means valid up to a whole character.
  Utf8 utf8 = Utf8::kAscii;
};

// Surveys the bytes from..to of source into *r, a block at a time through
// *buf: a buffer of a block stays in the processor's cache, where one of a
// whole range is fresh pages on every thread, whose freeing at the survey's
// end stops all threads for a moment. Reading ends at the first Ctrl-Z.
// False on a read error, with errno set.
bool survey_range(const TextSource& source, size_t from, size_t to, bool detect_utf8,
                  std::string* buf, RangeSurvey* r) {
  *r = RangeSurvey();
  Utf8Detector detector;
  bool high = false;
  for (size_t at = from; at < to;) {
    std::string_view block;
    if (!source.read(at, std::min(kBlockSize, to - at), buf, &block)) return false;
    if (block.empty()) break;
    const NewlineCount count = count_newlines(block.data(), block.size());
    const std::string_view text = block.substr(0, count.length);
    if (r->first_lf == std::string_view::npos && count.newlines > 0) {
      const size_t lf = text.find('\n');
      r->first_lf = r->length + lf;
      r->cr_before_lf = lf > 0 ? text[lf - 1] == '\r' : r->ends_with_cr;
    }
    r->newlines += count.newlines;
    r->length += count.length;
    r->ends_with_cr = block.back() == '\r';
    const size_t last = text.find_last_not_of('\r');
    if (last != std::string_view::npos) r->last_not_cr = static_cast<unsigned char>(text[last]);
    if (detect_utf8 && (detector.in_sequence() || has_high_byte(text))) {
      high = true;
      detector.feed(text);
    }
    // Behind a Ctrl-Z, or where the file ends sooner, nothing counts.
    if (count.length < block.size() || block.size() < std::min(kBlockSize, to - at)) break;
    at += block.size();
  }
  if (high) r->utf8 = detector.is_utf8() ? RangeSurvey::Utf8::kValid : RangeSurvey::Utf8::kInvalid;
  return true;
}

// Where the ranges of a text begin: near every multiple of range_bytes, at
// the first ASCII byte from there on. A stretch without one stays in the
// range before it.
bool range_starts(const TextSource& source, size_t range_bytes, std::vector<size_t>* starts) {
  constexpr size_t kLook = 4096;
  *starts = {0};
  std::string buf;
  for (size_t at = range_bytes; at < source.size(); at += range_bytes) {
    const size_t limit = std::min(source.size(), at + range_bytes);
    for (size_t from = at; from < limit; from += kLook) {
      std::string_view look;
      if (!source.read(from, std::min(kLook, limit - from), &buf, &look)) return false;
      const auto ascii = std::find_if(look.begin(), look.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      if (ascii != look.end()) {
        starts->push_back(from + static_cast<size_t>(ascii - look.begin()));
        break;
      }
      if (look.size() < std::min(kLook, limit - from)) break;
    }
  }
  starts->push_back(source.size());
  return true;
}

// Puts the ranges' surveys together in the text's order, up to the range
// that holds the first Ctrl-Z.
TextSurvey combine(const std::vector<size_t>& starts, const std::vector<RangeSurvey>& ranges,
                   bool detect_utf8) {
  TextSurvey survey;
  size_t newlines = 0;
  char last = '\n';  // the last byte that is no CR
  bool seen_line_end = false;
  bool multibyte = false;
  bool invalid = false;
  for (size_t k = 0; k < ranges.size(); ++k) {
    const RangeSurvey& r = ranges[k];
    newlines += r.newlines;
    if (!seen_line_end && r.first_lf != std::string_view::npos) {
      seen_line_end = true;
      survey.crlf = r.first_lf > 0 ? r.cr_before_lf : k > 0 && ranges[k - 1].ends_with_cr;
    }
    if (r.last_not_cr >= 0) last = static_cast<char>(r.last_not_cr);
    multibyte |= r.utf8 == RangeSurvey::Utf8::kValid;
    invalid |= r.utf8 == RangeSurvey::Utf8::kInvalid;
    survey.bytes = starts[k] + r.length;
    if (r.length < starts[k + 1] - starts[k]) break;
  }
  survey.lines = newlines + (last != '\n');
  survey.utf8 = detect_utf8 && multibyte && !invalid;
  survey.eight_bit = detect_utf8 && invalid;
  return survey;
}

// The survey of source on the caller's thread and those of pool (when
// given). False on a read error, with errno set.
bool survey_source(const TextSource& source, bool detect_utf8, ThreadPool* pool, size_t range_bytes,
                   TextSurvey* survey) {
  std::vector<size_t> starts;
  if (!range_starts(source, std::max<size_t>(range_bytes, 1), &starts)) return false;
  std::vector<RangeSurvey> ranges(starts.size() - 1);
  // The caller surveys too: one thread of the pool is left out.
  const size_t helpers = pool ? std::min(std::max<size_t>(pool->size(), 1), ranges.size()) - 1 : 0;
  // Each thread's buffer of a block is made here, on the caller's thread.
  std::vector<std::string> buffers(helpers + 1);
  if (source.size() > 0) {
    for (std::string& b : buffers) b.reserve(std::min(source.size(), kBlockSize));
  }
  std::atomic<size_t> next{0};
  std::atomic<int> read_error{0};
  auto work = [&](std::string* buf) {
    for (size_t k; (k = next.fetch_add(1)) < ranges.size() && read_error == 0;) {
      if (!survey_range(source, starts[k], starts[k + 1], detect_utf8, buf, &ranges[k])) {
        read_error = errno;
        return;
      }
    }
  };
  {
    TaskGroup running(pool);
    // Without a thread the caller surveys every range.
    try {
      for (size_t t = 1; t <= helpers; ++t)
        running.run([&work, &buffers, t] { work(&buffers[t]); });
    } catch (const std::bad_alloc&) {
    }
    work(&buffers[0]);
  }
  if (read_error != 0) {
    errno = read_error;
    return false;
  }
  *survey = combine(starts, ranges, detect_utf8);
  return true;
}

}  // namespace

TextSurvey survey_bytes(std::string_view text, bool detect_utf8, ThreadPool* pool,
                        size_t range_bytes) {
  TextSurvey survey;
  survey_source(TextSource(text), detect_utf8, pool, range_bytes, &survey);
  return survey;
}

bool survey_file(int fd, bool detect_utf8, ThreadPool* pool, TextSurvey* survey, std::string* err,
                 size_t range_bytes, size_t min_bytes) {
  struct stat st;
  if (pool && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<size_t>(st.st_size) >= min_bytes) {
    if (survey_source(TextSource(fd, static_cast<size_t>(st.st_size)), detect_utf8, pool,
                      range_bytes, survey)) {
      return true;
    }
    *err = std::strerror(errno);
    return false;
  }
  return survey_text(fd, detect_utf8, survey, err);
}

bool survey_text(int fd, bool detect_utf8, TextSurvey* survey, std::string* err) {
  *survey = TextSurvey();
  Utf8Detector detector;
  std::string buf(kBlockSize, '\0');
  size_t newlines = 0;
  char last = '\n';  // the last byte that is no CR
  bool seen_line_end = false;
  bool cr_before = false;  // the byte before the current block was a CR
  for (bool done = false; !done;) {
    const ssize_t n = read_fd(fd, buf.data(), buf.size());
    if (n < 0) {
      *err = std::strerror(errno);
      return false;
    }
    std::string_view block(buf.data(), static_cast<size_t>(n));
    const size_t text = text_length(block);
    done = n == 0 || text < block.size();
    block = block.substr(0, text);
    survey->bytes += text;
    if (block.empty()) continue;
    if (!seen_line_end) {
      const size_t lf = block.find('\n');
      if (lf != std::string_view::npos) {
        seen_line_end = true;
        survey->crlf = lf > 0 ? block[lf - 1] == '\r' : cr_before;
      }
      cr_before = block.back() == '\r';
    }
    newlines += count_newlines(block.data(), block.size()).newlines;
    const size_t not_cr = block.find_last_not_of('\r');
    if (not_cr != std::string_view::npos) last = block[not_cr];
    if (detect_utf8 && (detector.in_sequence() || has_high_byte(block))) detector.feed(block);
  }
  survey->lines = newlines + (last != '\n');
  survey->utf8 = detect_utf8 && detector.is_utf8();
  survey->eight_bit = detect_utf8 && detector.beyond_ascii() && !detector.is_utf8();
  return true;
}

}  // namespace kvt
