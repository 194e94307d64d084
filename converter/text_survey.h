// The first pass over a text: what the conversion needs to know before it
// writes its first byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "converter/thread_pool.h"

namespace kvt {

struct TextSurvey {
  size_t lines = 0;   // as the converter counts them: a last line without its line end counts
  bool utf8 = false;  // valid UTF-8 with a multi-byte sequence (only when asked for)
  // It has bytes from 0x80 on and is no UTF-8: Shift-JIS or an 8-bit
  // encoding (only when asked for).
  bool eight_bit = false;
  bool crlf = false;  // its first line end is CR LF
  size_t bytes = 0;   // its length before the first Ctrl-Z, CRs included
};

// Reads the open file fd from its current position up to its first Ctrl-Z.
// detect_utf8 asks whether the text is UTF-8, which costs a look at each
// byte from 0x80 on. Returns false and sets *err on a read error.
bool survey_text(int fd, bool detect_utf8, TextSurvey* survey, std::string* err);

// The ranges a text is cut into when it is surveyed on several threads.
constexpr size_t kSurveyRangeBytes = size_t{1} << 20;
// The smallest file worth the threads: below it the survey takes less time
// than starting them.
constexpr size_t kParallelSurveyBytes = size_t{4} << 20;

// The survey of a text in memory, the same as survey_text gives: cut into
// ranges of about range_bytes that begin at ASCII bytes (so that no UTF-8
// sequence crosses from one into the next), surveyed on the caller's thread
// and up to all but one of pool's (none when pool is null), and put together
// in the text's order.
TextSurvey survey_bytes(std::string_view text, bool detect_utf8, ThreadPool* pool,
                        size_t range_bytes = kSurveyRangeBytes);

// As survey_text for an fd at the start of its file. With a pool, a regular
// file of at least min_bytes is read as survey_bytes reads a text, each
// thread reading its ranges on its own.
bool survey_file(int fd, bool detect_utf8, ThreadPool* pool, TextSurvey* survey, std::string* err,
                 size_t range_bytes = kSurveyRangeBytes, size_t min_bytes = kParallelSurveyBytes);

}  // namespace kvt
