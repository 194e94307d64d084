#include "converter/formats/html_writer.h"

#include <cstdint>
#include <memory>
#include <string>

#include "common/atomic_file.h"
#include "converter/formats/writers.h"

namespace kvt {

namespace {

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

}  // namespace

void HtmlWriter::finish() {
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

void HtmlWriter::end_line() {
  const bool preformatted = spotter_.preformatted();
  const bool blank = spotter_.blank();
  if (block_.cut_before(blank, line_rendered_)) cut_block();
  if (preformatted != in_pre_) *block_.markup() += preformatted ? "<div class=\"pre\">" : "</div>";
  in_pre_ = preformatted;
  *block_.markup() += line_;
  block_.add_line(line_bytes_, preformatted, blank);
  block_text_ += line_bytes_;
  line_.clear();
  line_bytes_ = 0;
  line_rendered_ = false;
  spotter_.new_line();
}

void HtmlWriter::cut_block() {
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

void HtmlWriter::write_page(size_t page, OutputStream* out) {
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

void HtmlWriter::write_later_page(size_t page) {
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

std::string HtmlWriter::page_name(size_t page) const {
  if (page == 1) return page_path_;
  constexpr std::string_view kExtension = ".html";
  std::string_view stem = page_path_;
  if (stem.ends_with(kExtension)) stem.remove_suffix(kExtension.size());
  return std::string(stem) + "-" + std::to_string(page) + std::string(kExtension);
}

std::string HtmlWriter::navigation(size_t page) const {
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

std::string HtmlWriter::link_to(size_t page) const {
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

void HtmlWriter::append_title(std::string* to) const {
  Utf8Detector utf8;
  utf8.feed(title_);
  if (!utf8.is_utf8()) {
    html::PageText text(encoding_);
    text.append(title_, to);
    text.end_character(to);
    return;
  }
  html::PageText ascii(TextEncoding::kUtf8);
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

std::unique_ptr<GlossWriter> make_html_writer(OutputStream* out, const GlossContext& context,
                                              size_t body_in_memory) {
  return std::make_unique<HtmlWriter>(out, context, body_in_memory);
}

}  // namespace kvt
