// html: one self-contained page, readable in any browser without a network or
// a script. It opens with the text's name and its figures (the word tokens
// found, the distinct words unknown); below them stands the whole text, its
// blanks and line ends kept, each found word with its rendering above it as
// ruby and each unknown word marked. A word whose rendering is empty (the
// dictionary drops it) stands plain, and so does a word the reader knows,
// which counts among the figures as found: the reader needs nothing for it.
//
// The page is UTF-8: the writer writes its own markup, which is ASCII, and
// the text's bytes, a Shift-JIS text's characters converted by table, and
// hands the output stream bytes to write as they stand. Every byte of the text
// that would be markup becomes a character reference, and every control byte
// the reference of its visible picture (ESC shows as ␛), so nothing of the
// text acts on the page. The figures are known only at the end, so the body
// waits in memory and, beyond a bound, in a temporary file without a name.
//
// A run of preformatted lines (box-drawn tables, code) stands in a block
// that keeps each line one line: a line is preformatted when it holds a
// box-drawing character or begins with 4 or more blanks (a tab counts 4)
// before its text.
//
// The text stands in blocks a browser lays out only when they come into
// view: a paragraph (the blank lines before it and its lines) or, in a text
// without blank lines, a run of about kBlockLines lines or kBlockBytes bytes
// of markup, cut before a line without renderings where one comes soon. Each block carries an
// estimate of its height from its lines, so the scroll bar spans the whole text before it is laid
// out; once laid out, a block keeps its real height.
//
// A long text goes into linked pages: once a page holds the page size's
// bytes of text, the next block begins the next page. Every page shows the
// figures of the whole text and, at its top and its end, which page it is
// of how many, with links to the first, previous, next and last page. The
// first page is the output named; the later ones stand beside it.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/sjis.h"
#include "common/unique_fd.h"
#include "converter/formats/writers.h"
#include "converter/word_tally.h"

namespace kvt {

namespace {

using std::string_view_literals::operator""sv;

constexpr std::string_view kHead1 =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>";
constexpr std::string_view kHead2 =
    "</title>\n"
    "<style>\n"
    "body { margin: 2rem auto; max-width: 50rem; padding: 0 1rem; color: #222; background: #fff;"
    " font: 1.1rem/1.5 Georgia, \"DejaVu Serif\", \"Liberation Serif\", \"Noto Serif CJK JP\", "
    "\"IPAMincho\", \"IPAexMincho\","
    " \"Hiragino Mincho ProN\", \"Yu Mincho\", serif; }\n"
    "header { font-family: sans-serif; border-bottom: 1px solid #bbb; margin-bottom: 1.5rem; }\n"
    "h1 { font-size: 1.3rem; margin: 0 0 .4rem; overflow-wrap: anywhere; }\n"
    "header p { margin: .4rem 0; }\n"
    // A line without rubies takes the text's own height; one with them grows
    // by what the rubies need.
    "main { white-space: pre-wrap; overflow-wrap: anywhere; line-height: 1.6; }\n"
    // The first block is laid out at once; its renderings reach over the
    // top of <main> as they do without blocks.
    "main > div + div { content-visibility: auto; }\n"
    // The blanks at the sides keep neighbouring renderings apart: a
    // rendering wider than its word widens the word's box. The margin keeps
    // it apart from the base by more than the fonts' ascents and descents reach.
    "rt { font-size: .65em; padding: 0 .25em; margin-bottom: .4em; line-height: 1.1; color: "
    "#1a4f9c;"
    " font-family: \"Noto Sans CJK JP\", \"IPAGothic\", \"IPAexGothic\", \"TakaoGothic\","
    " \"VL Gothic\", \"Hiragino Sans\", \"Yu Gothic\", \"Meiryo\", sans-serif; }\n"
    "mark { color: inherit; background: #fde68a; border-bottom: 2px dotted #b45309; }\n"
    ".pre { white-space: pre; overflow-wrap: normal; overflow-x: auto; line-height: 1.25;"
    " font-family: \"IPAGothic\", \"Noto Sans Mono CJK JP\", \"TakaoGothic\", \"MS Gothic\","
    " \"Osaka-Mono\", monospace; }\n"
    "@media print { body { margin: 0; max-width: none; font-size: 11pt; }"
    " rt { color: #000; } mark { background: none; border-bottom: 1px dotted #000; }"
    " .pre { overflow: visible; break-inside: avoid; } }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<header>\n"
    "<h1>";
constexpr std::string_view kHead3 = "</h1>\n<p class=\"figures\">";
constexpr std::string_view kFiguresEnd = "</p>\n";
constexpr std::string_view kHead4 =
    "<p>Each word the dictionary knows has its rendering above it; the words it lacks are "
    "<mark>marked</mark>.</p>\n"
    "</header>\n"
    "<main>";
constexpr std::string_view kMainEnd = "</main>\n";
constexpr std::string_view kTail = "</body>\n</html>\n";

// The most lines and (once a line ends) bytes of markup a block holds.
constexpr size_t kBlockLines = 64;
constexpr size_t kBlockBytes = 32 * 1024;
// For the estimate of a block's height: the bytes of text a visual line
// holds, and its height in tenths of an em (a line with rubies, a
// preformatted line).
constexpr size_t kLineBytes = 72;
constexpr size_t kLineTenths = 24;
constexpr size_t kPreLineTenths = 13;

// What stands in for a Shift-JIS lead byte that no second byte follows.
constexpr std::string_view kReplacement = "&#xFFFD;";

// The bytes that cannot stand in a page as they are: markup and control
// bytes, and in a Shift-JIS text every byte from 0x80 on, which goes in as
// UTF-8.
constexpr std::array<bool, 256> make_special(bool sjis) {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = c != '\t';
  table[0x7F] = table['&'] = table['<'] = table['>'] = table['"'] = true;
  if (sjis) {
    for (int c = 0x80; c <= 0xFF; ++c) table[c] = true;
  }
  return table;
}
constexpr std::array<bool, 256> kSpecialUtf8 = make_special(false);
constexpr std::array<bool, 256> kSpecialSjis = make_special(true);

// The most bytes of the page that one byte of the text becomes.
constexpr size_t kMostPerByte = 8;

// Writes at dst the reference that stands for the markup or control byte c;
// returns the end of what it wrote.
char* put_reference(unsigned char c, char* dst) {
  const auto put = [dst](std::string_view reference) {
    std::memcpy(dst, reference.data(), reference.size());
    return dst + reference.size();
  };
  switch (c) {
    case '&':
      return put("&amp;");
    case '<':
      return put("&lt;");
    case '>':
      return put("&gt;");
    case '"':
      return put("&quot;");
    case 0x7F:
      return put("&#x2421;");
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  char* end = put("&#x24");
  end[0] = kHex[c >> 4];
  end[1] = kHex[c & 0xF];
  end[2] = ';';
  return end + 3;
}

// Writes at dst a Shift-JIS character's UTF-8 bytes as SjisToUtf8 packs
// them ('?' for none); returns the end of what it wrote.
char* put_packed(uint32_t packed, char* dst) {
  const size_t n = packed >> 24;
  if (n == 0) {
    *dst = '?';
    return dst + 1;
  }
  // Three bytes are always written; only n of them count.
  dst[0] = static_cast<char>(packed & 0xFF);
  dst[1] = static_cast<char>((packed >> 8) & 0xFF);
  dst[2] = static_cast<char>((packed >> 16) & 0xFF);
  return dst + n;
}

// Turns bytes of the text into the UTF-8 text of the page, a call at a time,
// for a text whose characters the calls may cut anywhere.
class PageText {
 public:
  explicit PageText(TextEncoding encoding)
      : sjis_(encoding == TextEncoding::kShiftJis),
        special_(sjis_ ? kSpecialSjis : kSpecialUtf8),
        utf8_(sjis_ ? &SjisToUtf8::table() : nullptr) {}

  void append(std::string_view bytes, std::string* to) {
    const size_t start = to->size();
    to->resize(start + kMostPerByte * (bytes.size() + 1));
    char* dst = to->data() + start;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    if (lead_ && p < end) {
      if (is_sjis_trail(static_cast<unsigned char>(*p))) {
        dst = put_packed(utf8_->pair(*lead_, static_cast<unsigned char>(*p++)), dst);
      } else {
        dst = put(kReplacement, dst);
      }
      lead_.reset();
    }
    while (p < end) {
      const auto c = static_cast<unsigned char>(*p++);
      if (!special_[c]) {
        *dst++ = static_cast<char>(c);
      } else if (!sjis_ || c < 0x80) {
        dst = put_reference(c, dst);
      } else if (!is_sjis_lead(c)) {
        dst = put_packed(utf8_->single(c), dst);
      } else if (p == end) {
        lead_ = c;
      } else if (is_sjis_trail(static_cast<unsigned char>(*p))) {
        dst = put_packed(utf8_->pair(c, static_cast<unsigned char>(*p++)), dst);
      } else {
        dst = put(kReplacement, dst);
      }
    }
    to->resize(static_cast<size_t>(dst - to->data()));
  }
  // Whether the bytes so far end with a lead byte, which the next byte completes.
  bool after_lead_byte() const { return lead_.has_value(); }
  // Before markup and line ends: a lead byte still waiting has lost its second byte.
  void end_character(std::string* to) {
    if (lead_) *to += kReplacement;
    lead_.reset();
  }

 private:
  static char* put(std::string_view bytes, char* dst) {
    std::memcpy(dst, bytes.data(), bytes.size());
    return dst + bytes.size();
  }

  bool sjis_;
  const std::array<bool, 256>& special_;
  const SjisToUtf8* utf8_;             // Shift-JIS: the table of its characters in UTF-8
  std::optional<unsigned char> lead_;  // a Shift-JIS lead byte held back for its second byte
};

// The page's body until the page is written: in memory up to a bound, then
// in a temporary file.
class PageBody {
 public:
  explicit PageBody(size_t in_memory) : in_memory_(in_memory) {}

  // Where the body's bytes are appended; '\n' stands for a line end.
  std::string* bytes() { return &memory_; }
  // Moves the bytes in memory to the file once they reach the bound.
  void spill() {
    if (memory_.size() < in_memory_) return;
    if (status_.ok() && !file_.valid()) open_file();
    if (status_.ok() && !write_all(file_.get(), memory_.data(), memory_.size())) {
      status_ = Status::from_errno("cannot write", "a temporary file in " + folder_);
    }
    in_file_ += memory_.size();
    memory_.clear();
  }
  // The bytes of the body so far.
  size_t size() const { return in_file_ + memory_.size(); }
  // Writes the body's bytes from `from` up to `to` into out.
  void write_to(OutputStream* out, size_t from, size_t to) {
    std::string block(kBlockSize, '\0');
    for (size_t at = from; at < std::min(to, in_file_);) {
      const size_t want = std::min(block.size(), std::min(to, in_file_) - at);
      const ssize_t got = ::pread(file_.get(), block.data(), want, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) status_ = Status::from_errno("cannot read", "a temporary file in " + folder_);
      if (got <= 0) break;
      out->write_output_lines(std::string_view(block.data(), static_cast<size_t>(got)));
      at += static_cast<size_t>(got);
    }
    if (to > in_file_) {
      const size_t start = std::max(from, in_file_) - in_file_;
      out->write_output_lines(std::string_view(memory_).substr(start, to - in_file_ - start));
    }
  }
  const Status& status() const { return status_; }

 private:
  void open_file() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
      status_ = Status::error("cannot create", "a temporary file", error.message());
      return;
    }
    folder_ = folder.string();
    std::string name = (folder / "kvt-page.XXXXXX").string();
    file_ = UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
    if (!file_.valid()) {
      status_ = Status::from_errno("cannot create", "a temporary file in " + folder_);
      return;
    }
    ::unlink(name.c_str());
  }

  size_t in_memory_;
  std::string memory_;
  size_t in_file_ = 0;  // the bytes before memory_, in the file
  std::string folder_;  // where the file is
  UniqueFd file_;
  Status status_;
};

// Tells from a line's bytes, cut anywhere, whether it is preformatted.
class PreformattedSpotter {
 public:
  explicit PreformattedSpotter(TextEncoding encoding)
      : sjis_(encoding == TextEncoding::kShiftJis) {}

  void add(std::string_view bytes) {
    for (const char byte : bytes) add_byte(static_cast<unsigned char>(byte));
  }
  bool preformatted() const { return box_ || (indent_ >= 4 && text_); }
  // Whether the line holds nothing but blanks.
  bool blank() const { return !text_; }
  void new_line() { *this = PreformattedSpotter(sjis_); }

 private:
  explicit PreformattedSpotter(bool sjis) : sjis_(sjis) {}
  void add_byte(unsigned char c) {
    if (!text_ && (c == ' ' || c == '\t')) {
      indent_ += c == '\t' ? 4 : 1;
    } else {
      text_ = true;
    }
    if (sjis_) {
      // Row 8 of JIS X 0208, 0x849F to 0x84BE, holds the box-drawing characters.
      if (lead_ != 0) {
        box_ = box_ || (lead_ == 0x84 && c >= 0x9F && c <= 0xBE);
        lead_ = 0;
      } else if (is_sjis_lead(c)) {
        lead_ = c;
      }
      return;
    }
    // U+2500 to U+257F: 0xE2 0x94 or 0x95, then a continuation byte.
    box_ = box_ || (before_[0] == 0xE2 && (before_[1] == 0x94 || before_[1] == 0x95) &&
                    is_utf8_continuation(c));
    before_[0] = before_[1];
    before_[1] = c;
  }

  bool sjis_;
  size_t indent_ = 0;          // blanks before the line's text
  bool text_ = false;          // the line has text beyond blanks
  bool box_ = false;           // it holds a box-drawing character
  unsigned char lead_ = 0;     // Shift-JIS: a lead byte waiting for its second byte
  unsigned char before_[2]{};  // UTF-8: the last two bytes
};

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

class HtmlWriter final : public GlossWriter {
 public:
  HtmlWriter(OutputStream* out, const GlossContext& context, size_t body_in_memory)
      : out_(out),
        title_(context.title),
        encoding_(context.encoding),
        text_(context.encoding),
        spotter_(context.encoding),
        body_(body_in_memory),
        page_path_(context.page_path),
        page_size_(std::max<size_t>(context.page_text, 1)),
        crlf_(context.crlf) {}

  void other(std::string_view bytes) override {
    spotter_.add(bytes);
    line_bytes_ += bytes.size();
    text_.append(bytes, &line_);
  }
  void word(std::string_view word, const std::string_view* rendering) override {
    // A word token that begins with the second byte of a double-byte
    // character is part of the Japanese text around it.
    if (text_.after_lead_byte()) {
      other(word);
      return;
    }
    tally_.add(word, rendering != nullptr);
    spotter_.add(word);
    line_bytes_ += word.size();
    std::string* to = &line_;
    // The markup is as short as HTML allows (the end of an rt is implied):
    // it makes the most of a page's bytes.
    if (!rendering) {
      *to += "<mark>"sv;
      *to += word;
      *to += "</mark>"sv;
    } else if (rendering->empty()) {
      *to += word;
    } else {
      line_rendered_ = true;
      *to += "<ruby>"sv;
      *to += word;
      *to += "<rt>"sv;
      text_.append(*rendering, to);
      text_.end_character(to);
      *to += "</ruby>"sv;
    }
  }
  void known(std::string_view word) override {
    if (text_.after_lead_byte()) {
      other(word);
      return;
    }
    tally_.add(word, true);
    other(word);
  }
  void line_end() override {
    text_.end_character(&line_);
    line_ += '\n';
    end_line();
  }
  void finish() override {
    text_.end_character(&line_);
    if (!line_.empty()) end_line();
    cut_block();
    if (!body_.status().ok()) return;
    // A page break behind the last block begins no page.
    if (!page_ends_.empty() && page_ends_.back() == body_.size()) page_ends_.pop_back();
    page_ends_.push_back(body_.size());
    // The later pages first: the first, the output named, is the one the
    // caller keeps only when everything went well.
    for (size_t page = 2; page <= page_ends_.size() && pages_.ok(); ++page) write_later_page(page);
    if (pages_.ok()) write_page(1, out_);
  }
  Status status() const override { return body_.status().ok() ? pages_ : body_.status(); }

 private:
  // Moves the line into the block, into a run of preformatted lines or out
  // of it; a line that cuts the block first moves the block into the body.
  void end_line() {
    const bool preformatted = spotter_.preformatted();
    const bool blank = spotter_.blank();
    if (block_.cut_before(blank, line_rendered_)) cut_block();
    if (preformatted != in_pre_)
      *block_.markup() += preformatted ? "<div class=\"pre\">" : "</div>";
    in_pre_ = preformatted;
    *block_.markup() += line_;
    block_.add_line(line_bytes_, preformatted, blank);
    block_text_ += line_bytes_;
    line_.clear();
    line_bytes_ = 0;
    line_rendered_ = false;
    spotter_.new_line();
  }
  // Ends the block, and the run of preformatted lines in it, in the body.
  void cut_block() {
    if (in_pre_) *block_.markup() += "</div>";
    in_pre_ = false;
    block_.move_to(body_.bytes());
    page_text_ += block_text_;
    block_text_ = 0;
    if (!page_path_.empty() && page_text_ >= page_size_) {
      page_ends_.push_back(body_.size());
      page_text_ = 0;
    }
    body_.spill();
  }

  // Writes page (1 for the first) of the pages into out: its head with the
  // figures, its part of the body and, when there are more pages than one,
  // where it stands among them, above and below its text.
  void write_page(size_t page, OutputStream* out) {
    const std::string where = page_ends_.size() > 1 ? navigation(page) : std::string();
    std::string head(kHead1);
    append_title(&head);
    head += kHead2;
    append_title(&head);
    head += kHead3;
    head += tally_.summary();
    head += kFiguresEnd;
    head += where;
    head += kHead4;
    out->write_output_lines(head);
    body_.write_to(out, page == 1 ? 0 : page_ends_[page - 2], page_ends_[page - 1]);
    out->write_output_lines(std::string(kMainEnd) + where + std::string(kTail));
  }
  // Writes a page behind the first into a file of its own.
  void write_later_page(size_t page) {
    const std::string path = page_name(page);
    std::unique_ptr<AtomicFile> file;
    pages_ = AtomicFile::create(path, &file);
    if (!pages_.ok()) return;
    OutputStream out(file->fd(), encoding_, TextEncoding::kUtf8, crlf_);
    if (!out.ok()) {
      pages_ = Status::error("cannot write", path, out.error());
      return;
    }
    write_page(page, &out);
    if (!out.flush()) {
      pages_ = Status::error("cannot write", path, out.error());
      return;
    }
    pages_ = file->commit(AtomicFile::Sync::kNone);
  }
  // The path of page: the first page's for the first, else that path
  // without its ".html", then "-" and the page's number and ".html".
  std::string page_name(size_t page) const {
    if (page == 1) return page_path_;
    constexpr std::string_view kExtension = ".html";
    std::string_view stem = page_path_;
    if (stem.ends_with(kExtension)) stem.remove_suffix(kExtension.size());
    return std::string(stem) + "-" + std::to_string(page) + std::string(kExtension);
  }
  // The line that tells where page stands: "Page 2 of 5", then links to the
  // first, previous, next and last page, a link to itself or to no page left
  // without its target.
  std::string navigation(size_t page) const {
    const size_t pages = page_ends_.size();
    std::string line =
        "<nav class=\"pages\">Page " + std::to_string(page) + " of " + std::to_string(pages);
    const auto link = [&](std::string_view label, size_t to) {
      line += ' ';
      line += to == page ? "<a>" : "<a href=\"" + link_to(to) + "\">";
      line += label;
      line += "</a>";
    };
    link("first", 1);
    link("previous", page > 1 ? page - 1 : page);
    link("next", page < pages ? page + 1 : page);
    link("last", pages);
    return line + "</nav>\n";
  }
  // The link from one page to page: its file's name, as a URL of ASCII
  // letters, digits and percent escapes.
  std::string link_to(size_t page) const {
    const std::string path = page_name(page);
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url;
    for (const char byte : name) {
      const auto c = static_cast<unsigned char>(byte);
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '.' || c == '_') {
        url += byte;
      } else {
        url += '%';
        url += kHex[c >> 4];
        url += kHex[c & 0xF];
      }
    }
    return url;
  }

  // The text's name is the system's: UTF-8 on most systems, whatever the
  // text's encoding. Valid UTF-8 goes in as references, which no conversion
  // touches; other bytes are taken to be in the text's encoding.
  void append_title(std::string* to) const {
    Utf8Detector utf8;
    utf8.feed(title_);
    if (!utf8.is_utf8()) {
      PageText text(encoding_);
      text.append(title_, to);
      text.end_character(to);
      return;
    }
    PageText ascii(TextEncoding::kUtf8);
    for (size_t i = 0; i < title_.size();) {
      const auto c = static_cast<unsigned char>(title_[i]);
      if (c < 0x80) {
        ascii.append(title_.substr(i++, 1), to);
        continue;
      }
      const size_t length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      uint32_t cp = c & (0x7Fu >> length);
      for (size_t k = 1; k < length; ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(title_[i + k]) & 0x3Fu);
      }
      *to += "&#" + std::to_string(cp) + ";";
      i += length;
    }
  }

  OutputStream* out_;
  std::string title_;
  TextEncoding encoding_;
  PageText text_;
  PreformattedSpotter spotter_;
  std::string line_;            // the markup of the line so far
  size_t line_bytes_ = 0;       // the bytes of its text
  bool line_rendered_ = false;  // a rendering stands over it
  bool in_pre_ = false;         // the block is inside a run of preformatted lines
  TextBlock block_;
  size_t block_text_ = 0;  // the bytes of text in block_
  PageBody body_;
  WordTally tally_{true};
  // The pages: the first page's path (empty: one page only), the bytes of
  // text that end a page, those of the page being gathered, and where in the
  // body each page ended so far.
  std::string page_path_;
  size_t page_size_;
  bool crlf_;
  size_t page_text_ = 0;
  std::vector<size_t> page_ends_;
  Status pages_;  // the writing of the later pages
};

}  // namespace

std::unique_ptr<GlossWriter> make_html_writer(OutputStream* out, const GlossContext& context,
                                              size_t body_in_memory) {
  return std::make_unique<HtmlWriter>(out, context, body_in_memory);
}

}  // namespace kvt
