// The text that the viewer shows: the lines of the line store as Shift-JIS.
//
// A Shift-JIS text is shown as its bytes. A text that is UTF-8 (its first
// 64 KiB hold a character beyond ASCII and decode as UTF-8) is shown
// converted: each character with a Shift-JIS form as that form, each other
// one as one replacement glyph in as many columns as the character takes
// ("〓" for a wide one, "?" for a narrow one, and "?" for each byte that does
// not decode); a byte order mark at the start is dropped. A text that is
// neither (its first 64 KiB hold a byte from 0x80 on, and the converter's
// detector reads it as an 8-bit encoding, Windows-1252 for a Western one) is
// read as the converter reads it: each line made UTF-8, then shown as a
// UTF-8 text is.
//
// The words of a line are those the converter takes (for_each_english_word),
// in the text as the converter reads it, at their offsets in the shown line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/english_words.h"
#include "common/line_store.h"

namespace kvt {

class Recoder;

class Text {
 public:
  // Looks at what lines holds now; lines must outlive the Text. fd, when not
  // -1, is the text's file open (not owned), read for an 8-bit text's
  // encoding from its start up to bytes.
  explicit Text(LineStore& lines, int fd = -1, size_t bytes = 0);
  ~Text();
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  bool utf8() const { return utf8_; }
  // The iconv name of an 8-bit text's encoding; empty for any other text.
  const std::string& eight_bit() const { return eight_bit_; }
  // Whether the shown lines are converted from the raw ones (a UTF-8 or an
  // 8-bit text), so that their offsets differ.
  bool recoded() const { return utf8_ || !eight_bit_.empty(); }
  // How the converter reads the text's words.
  WordBytes word_bytes() const { return recoded() ? WordBytes::kUtf8 : WordBytes::kShiftJis; }
  // The lines counted so far, whether the count has ended, whether line i
  // exists (waiting for the count to reach it), all of them (waiting for the
  // count to end): see LineStore.
  size_t known() const { return lines_.known(); }
  bool counted() const { return lines_.counted(); }
  bool has(size_t i) { return lines_.has(i); }
  size_t size() { return lines_.size(); }
  // Line i as shown, in Shift-JIS, ending with '\n'; valid until the next call.
  std::string_view line(size_t i);
  // Line i as the file holds it (tabs expanded, CRs dropped); valid until the
  // next call.
  std::string_view raw(size_t i) { return lines_.line(i); }
  // Shift-JIS text in the file's encoding, to be found in raw lines; empty
  // when it has no form there.
  std::string encode(std::string_view sjis) const;
  // How many bytes the shown form of the start of a raw line takes (of the
  // first line, whose byte order mark is not shown, when first_line).
  size_t shown_size(std::string_view raw_bytes, bool first_line);
  // The words of line i, at their offsets in the shown line.
  std::vector<EnglishWord> words(size_t i);

 private:
  // Raw line bytes as UTF-8 (the bytes themselves but for an 8-bit text);
  // valid until the next call.
  std::string_view as_utf8(std::string_view raw_bytes);
  // Appends the shown form of line bytes in UTF-8 to *out.
  void convert(std::string_view utf8, bool first, std::string* out);
  const std::string& character(uint32_t code);

  LineStore& lines_;
  bool utf8_ = false;
  std::string eight_bit_;
  std::unique_ptr<Recoder> from_eight_bit_;
  std::unique_ptr<Recoder> to_sjis_;
  std::unique_ptr<Recoder> from_sjis_;
  std::unordered_map<uint32_t, std::string> shown_;  // the shown form of each character met
  std::string scratch_;
  std::string utf8_scratch_;
  std::string gap_;
};

// A line of an 8-bit text as UTF-8, as the converter reads it (a byte without
// a character becomes U+FFFD): the line itself when it is ASCII, else in
// *scratch.
std::string_view eight_bit_as_utf8(const Recoder& to_utf8, std::string_view line,
                                   std::string* scratch);

// Whether the byte at offset at of a Shift-JIS line starts a character (is
// not the trail byte of a double-byte one).
bool starts_character(std::string_view line, size_t at);

}  // namespace kvt
