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
//
// The class stands here, final, so that the conversion pass calls it
// directly, each call inlined, where no reading stage stands before it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "converter/formats/gloss_writer.h"
#include "converter/formats/page_body.h"
#include "converter/formats/page_text.h"
#include "converter/formats/preformatted_spotter.h"
#include "converter/formats/text_block.h"
#include "converter/word_tally.h"

namespace kvt {

class HtmlWriter final : public GlossWriter {
 public:
  // body_in_memory: how much of the body waits in memory (kPageBodyInMemory).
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
    spotter_.add_word(word);
    line_bytes_ += word.size();
    std::string* to = &line_;
    // The markup is as short as HTML allows (the end of an rt is implied):
    // it makes the most of a page's bytes.
    if (!rendering) {
      *to += std::string_view("<mark>");
      *to += word;
      *to += std::string_view("</mark>");
    } else if (rendering->empty()) {
      *to += word;
    } else {
      line_rendered_ = true;
      // The markup and the rendering go into room made at once.
      constexpr std::string_view kOpen = "<ruby>", kRt = "<rt>", kClose = "</ruby>";
      const size_t start = to->size();
      to->resize(start + kOpen.size() + word.size() + kRt.size() +
                 html::PageText::room(rendering->size()) + html::kReplacement.size() +
                 kClose.size());
      char* dst = html::put_bytes(kOpen, to->data() + start);
      dst = html::put_bytes(kRt, html::put_bytes(word, dst));
      dst = text_.end_character(text_.write(*rendering, dst));
      dst = html::put_bytes(kClose, dst);
      to->resize(static_cast<size_t>(dst - to->data()));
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
  void finish() override;
  Status status() const override { return body_.status().ok() ? pages_ : body_.status(); }

 private:
  // Moves the line into the block, into a run of preformatted lines or out
  // of it; a line that cuts the block first moves the block into the body.
  void end_line();
  // Ends the block, and the run of preformatted lines in it, in the body.
  void cut_block();

  // Writes page (1 for the first) of the pages into out: its head with the
  // figures, its part of the body and, when there are more pages than one,
  // where it stands among them, above and below its text.
  void write_page(size_t page, OutputStream* out);
  // Writes a page behind the first into a file of its own.
  void write_later_page(size_t page);
  // The path of page: the first page's for the first, else that path
  // without its ".html", then "-" and the page's number and ".html".
  std::string page_name(size_t page) const;
  // The line that tells where page stands: "Page 2 of 5", then links to the
  // first, previous, next and last page, a link to itself or to no page left
  // without its target.
  std::string navigation(size_t page) const;
  // The link from one page to page: its file's name, as a URL of ASCII
  // letters, digits and percent escapes.
  std::string link_to(size_t page) const;

  // The text's name is the system's: UTF-8 on most systems, whatever the
  // text's encoding. Valid UTF-8 goes in as references, which no conversion
  // touches; other bytes are taken to be in the text's encoding.
  void append_title(std::string* to) const;

  OutputStream* out_;
  std::string title_;
  TextEncoding encoding_;
  html::PageText text_;
  html::PreformattedSpotter spotter_;
  std::string line_;            // the markup of the line so far
  size_t line_bytes_ = 0;       // the bytes of its text
  bool line_rendered_ = false;  // a rendering stands over it
  bool in_pre_ = false;         // the block is inside a run of preformatted lines
  html::TextBlock block_;
  size_t block_text_ = 0;  // the bytes of text in block_
  html::PageBody body_;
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

}  // namespace kvt
