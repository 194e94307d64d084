// Telling the encoding of a word list from its bytes, which come in pieces
// cut anywhere: a byte-order mark (UTF-8, UTF-16LE, UTF-16BE), else UTF-8
// when the text is well-formed UTF-8 throughout, else Shift-JIS (code page
// 932) when it is valid Shift-JIS throughout. A Ctrl-Z ends the text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/status.h"

namespace kvt {

enum class ListEncoding { kDetect, kUtf8, kUtf16Le, kUtf16Be, kShiftJis };

// Where a byte breaks an encoding: its line and its place in the line, from 1.
struct BadByte {
  size_t line = 0;
  size_t column = 0;
  unsigned char value = 0;
};

// Whether a text that comes in pieces is valid in one encoding throughout,
// and where it first is not: a character cut by the end of a piece is
// checked once its rest has come.
class EncodingCheck {
 public:
  // length(s, i) is the length of the well-formed character at s[i], 0 when
  // none starts there; wanted(lead) how many bytes one that begins with lead
  // needs (0 or 1 for a byte that begins none: it is checked at once).
  using Length = size_t (*)(std::string_view, size_t);
  using Wanted = size_t (*)(unsigned char);
  EncodingCheck(Length length, Wanted wanted) : length_(length), wanted_(wanted) {}
  // The checks of the two encodings a list without a mark may be in.
  static EncodingCheck utf8();
  static EncodingCheck shift_jis();

  void feed(std::string_view s);
  // After the last piece: a character still held is cut short.
  void finish();
  const std::optional<BadByte>& bad() const { return bad_; }
  bool non_ascii() const { return non_ascii_; }

 private:
  Length length_;
  Wanted wanted_;
  std::string held_;
  size_t line_ = 1;
  size_t column_ = 0;
  bool non_ascii_ = false;
  std::optional<BadByte> bad_;
};

// Decides a list's encoding in one pass over its pieces: its mark, unless
// the encoding is named then the check of what follows the mark, and its
// number of lines.
class EncodingSniffer {
 public:
  // named: the encoding given, kDetect when none is.
  explicit EncodingSniffer(ListEncoding named) : encoding_(named), named_(named) {}
  void feed(std::string_view piece);
  // After the last piece. A list neither named, marked, UTF-8 nor Shift-JIS
  // is an error naming path and where each encoding breaks.
  Status finish(const std::string& path);

  // After finish: the encoding, the mark's bytes that the text skips (a
  // named encoding skips a mark of its own only), whether the encoding was
  // decided from the bytes (a mark, or text beyond ASCII) rather than named,
  // and the lines behind the mark (its newlines and one).
  ListEncoding encoding() const { return encoding_; }
  size_t mark_length() const { return mark_length_; }
  bool decided() const { return decided_; }
  size_t lines() const { return lines_; }

 private:
  void take_mark();
  void check(std::string_view bytes);

  ListEncoding encoding_;
  const ListEncoding named_;
  std::string head_;  // the first bytes, as many as it takes to tell the mark
  bool marked_ = false;
  bool ended_ = false;  // a Ctrl-Z has ended the text
  bool decided_ = false;
  size_t mark_length_ = 0;
  size_t lines_ = 1;
  EncodingCheck utf8_ = EncodingCheck::utf8();
  EncodingCheck sjis_ = EncodingCheck::shift_jis();
};

}  // namespace kvt
