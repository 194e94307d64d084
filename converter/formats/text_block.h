// A block of an html page's text, which a browser lays out only when it
// comes into view.
#pragma once

#include <cstddef>
#include <string>

namespace kvt::html {

// The most lines and (once a line ends) bytes of markup a block holds.
constexpr size_t kBlockLines = 64;
constexpr size_t kBlockBytes = 32 * 1024;
// For the estimate of a block's height: the bytes of text a visual line
// holds, and its height in tenths of an em (a line with rubies, a
// preformatted line).
constexpr size_t kLineBytes = 72;
constexpr size_t kLineTenths = 24;
constexpr size_t kPreLineTenths = 13;

// The block of the page's text being gathered, until it is cut: its markup
// and the estimate of its height.
class TextBlock {
 public:
  // Whether a line cuts the block before it: the first blank line after
  // text, or, once the block is full, a line without renderings (a block's
  // first line of text gives its renderings room of their own, which on a
  // line in the middle of a paragraph widens the gap above it), or any line
  // once the block holds twice as much. A block opens with its blank lines:
  // the renderings over its first line of text reach into them as they would
  // without the cut.
  bool cut_before(bool blank, bool rendered) const {
    if (lines_ == 0) return false;
    if (blank && !after_blank_) return true;
    const size_t bound = rendered ? 2 : 1;
    return lines_ >= bound * kBlockLines || markup_.size() >= bound * kBlockBytes;
  }
  // Where a line's markup goes, before add_line.
  std::string* markup() { return &markup_; }
  // Counts a line of text_bytes bytes of text into the estimate.
  void add_line(size_t text_bytes, bool preformatted, bool blank) {
    ++lines_;
    after_blank_ = blank;
    tenths_ += preformatted ? kPreLineTenths : kLineTenths * (1 + text_bytes / kLineBytes);
  }
  // Appends the block, its tags around it, to `to` and empties it.
  void move_to(std::string* to) {
    if (lines_ == 0 && markup_.empty()) return;
    *to += "<div style=\"contain-intrinsic-block-size:auto ";
    *to += std::to_string(tenths_ / 10) + '.' + std::to_string(tenths_ % 10);
    *to += "em\">";
    *to += markup_;
    *to += "</div>";
    *this = TextBlock();
  }

 private:
  std::string markup_;
  size_t lines_ = 0;
  size_t tenths_ = 0;         // the estimate of its height, in tenths of an em
  bool after_blank_ = false;  // its last line is blank
};

}  // namespace kvt::html
