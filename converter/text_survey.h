// The first pass over a text: what the conversion needs to know before it
// writes its first byte.
#pragma once

#include <cstddef>
#include <string>

namespace kvt {

struct TextSurvey {
  size_t lines = 0;   // as the converter counts them: a last line without its line end counts
  bool utf8 = false;  // valid UTF-8 with a multi-byte sequence (only when asked for)
  bool crlf = false;  // its first line end is CR LF
  size_t bytes = 0;   // its length before the first Ctrl-Z, CRs included
};

// Reads the open file fd from its current position up to its first Ctrl-Z.
// detect_utf8 asks whether the text is UTF-8, which costs a look at each
// byte from 0x80 on. Returns false and sets *err on a read error.
bool survey_text(int fd, bool detect_utf8, TextSurvey* survey, std::string* err);

}  // namespace kvt
