#include "converter/text_survey.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "common/dos_text.h"
#include "common/newline_count.h"
#include "common/unique_fd.h"
#include "converter/text_encoding.h"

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

// What one range of a text holds before its first Ctrl-Z.
struct RangeSurvey {
  enum class Utf8 { kAscii, kValid, kInvalid };
  size_t newlines = 0;
  size_t length = 0;                            // its bytes before its first Ctrl-Z
  size_t first_lf = std::string_view::npos;     // the offset of its first newline
  size_t last_not_cr = std::string_view::npos;  // the offset of its last byte that is no CR
  // A range begins at an ASCII byte, so a UTF-8 sequence that its end cuts
  // is cut in the text too: valid means valid up to a whole character.
  Utf8 utf8 = Utf8::kAscii;
};

RangeSurvey survey_range(std::string_view range, bool detect_utf8) {
  RangeSurvey r;
  const NewlineCount count = count_newlines(range.data(), range.size());
  r.newlines = count.newlines;
  r.length = count.length;
  const std::string_view text = range.substr(0, count.length);
  if (r.newlines > 0) r.first_lf = text.find('\n');
  r.last_not_cr = text.find_last_not_of('\r');
  if (detect_utf8 && has_high_byte(text)) {
    Utf8Detector detector;
    detector.feed(text);
    r.utf8 = detector.is_utf8() ? RangeSurvey::Utf8::kValid : RangeSurvey::Utf8::kInvalid;
  }
  return r;
}

// Where the ranges of text begin: near every multiple of range_bytes, at the
// first ASCII byte from there on. A stretch without one stays in the range
// before it.
std::vector<size_t> range_starts(std::string_view text, size_t range_bytes) {
  std::vector<size_t> starts = {0};
  for (size_t at = range_bytes; at < text.size(); at += range_bytes) {
    const size_t limit = std::min(text.size(), at + range_bytes);
    size_t i = at;
    while (i < limit && static_cast<unsigned char>(text[i]) >= 0x80) ++i;
    if (i < limit) starts.push_back(i);
  }
  starts.push_back(text.size());
  return starts;
}

// Puts the ranges' surveys together in the text's order, up to the range
// that holds the first Ctrl-Z.
TextSurvey combine(std::string_view text, const std::vector<size_t>& starts,
                   const std::vector<RangeSurvey>& ranges, bool detect_utf8) {
  TextSurvey survey;
  size_t newlines = 0;
  char last = '\n';  // the last byte that is no CR
  bool seen_line_end = false;
  bool multibyte = false;
  bool invalid = false;
  for (size_t k = 0; k < ranges.size(); ++k) {
    const RangeSurvey& r = ranges[k];
    const size_t start = starts[k];
    newlines += r.newlines;
    if (!seen_line_end && r.first_lf != std::string_view::npos) {
      seen_line_end = true;
      const size_t lf = start + r.first_lf;
      survey.crlf = lf > 0 && text[lf - 1] == '\r';
    }
    if (r.last_not_cr != std::string_view::npos) last = text[start + r.last_not_cr];
    multibyte |= r.utf8 == RangeSurvey::Utf8::kValid;
    invalid |= r.utf8 == RangeSurvey::Utf8::kInvalid;
    survey.bytes = start + r.length;
    if (r.length < starts[k + 1] - start) break;
  }
  survey.lines = newlines + (last != '\n');
  survey.utf8 = detect_utf8 && multibyte && !invalid;
  return survey;
}

}  // namespace

TextSurvey survey_bytes(std::string_view text, bool detect_utf8, size_t threads, size_t range_bytes,
                        const MappedFile* mapping) {
  const std::vector<size_t> starts = range_starts(text, std::max<size_t>(range_bytes, 1));
  std::vector<RangeSurvey> ranges(starts.size() - 1);
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k; (k = next.fetch_add(1)) < ranges.size();) {
      const std::string_view range = text.substr(starts[k], starts[k + 1] - starts[k]);
      ranges[k] = survey_range(range, detect_utf8);
      if (mapping) mapping->release(range);
    }
  };
  {
    std::vector<std::jthread> helpers;
    // A helper that the system refuses to start leaves its ranges to the others.
    try {
      for (size_t t = 1; t < std::min(threads, ranges.size()); ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
  }
  return combine(text, starts, ranges, detect_utf8);
}

bool survey_file(int fd, bool detect_utf8, size_t threads, TextSurvey* survey, std::string* err) {
  struct stat st;
  if (threads > 1 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<size_t>(st.st_size) >= kParallelSurveyBytes) {
    const MappedFile text(fd, static_cast<size_t>(st.st_size));
    if (text.mapped()) {
      *survey = survey_bytes(text.bytes(), detect_utf8, threads, kSurveyRangeBytes, &text);
      return true;
    }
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
  return true;
}

}  // namespace kvt
