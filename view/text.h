// The text that the viewer shows: the lines of the line store as Shift-JIS.
//
// A Shift-JIS text is shown as its bytes. A text that is UTF-8 (its first
// 64 KiB hold a character beyond ASCII and decode as UTF-8) is shown
// converted: each character with a Shift-JIS form as that form, each other
// one as one replacement glyph in as many columns as the character takes
// ("〓" for a wide one, "?" for a narrow one, and "?" for each byte that does
// not decode); a byte order mark at the start is dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/line_store.h"

namespace kvt {

class Recoder;

class Text {
 public:
  // Looks at what lines holds now; lines must outlive the Text.
  explicit Text(LineStore& lines);
  ~Text();
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  bool utf8() const { return utf8_; }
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

 private:
  // Appends the shown form of raw line bytes to *out.
  void convert(std::string_view raw_bytes, bool first, std::string* out);
  const std::string& character(uint32_t code);

  LineStore& lines_;
  bool utf8_ = false;
  std::unique_ptr<Recoder> to_sjis_;
  std::unique_ptr<Recoder> from_sjis_;
  std::unordered_map<uint32_t, std::string> shown_;  // the shown form of each character met
  std::string scratch_;
};

// Whether the byte at offset at of a Shift-JIS line starts a character (is
// not the trail byte of a double-byte one).
bool starts_character(std::string_view line, size_t at);

}  // namespace kvt
