#include "converter/text_survey.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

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

}  // namespace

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
