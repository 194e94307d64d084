// The output formats of a conversion. The conversion pass hands each writer
// the text's tokens in order; the writer decides what goes out.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/status.h"
#include "converter/io/output_stream.h"
#include "converter/io/text_encoding.h"

namespace kvt {

enum class Format {
  kReplace,      // each found word replaced by its rendering (the default)
  kBracket,      // each found word followed by its rendering: morning(朝)
  kInterlinear,  // each line followed by a line with the renderings under their words
  kHtml,         // one self-contained UTF-8 page, the renderings as ruby above their words
  kTsv,          // one row per word token: line, column, word, rendering, known
};

// "replace", "bracket", "interlinear", "html", "tsv".
std::optional<Format> parse_format(std::string_view name);
// The extension of an output file of the format: ".jap" for replace, bracket
// and interlinear, ".html", ".tsv".
std::string_view format_extension(Format format);

// The bytes of text an html page holds at most, about: a browser opens a page
// of this much in a few seconds.
constexpr size_t kPageText = size_t{8} << 20;

// The width that interlinear lines wrap at unless told otherwise.
constexpr size_t kDefaultWidth = 80;

// What a writer knows of the text it writes.
struct GlossContext {
  // The text's name as the user gave it, in the system's bytes (UTF-8 on most
  // systems, whatever the text's encoding).
  std::string title;
  TextEncoding encoding = TextEncoding::kShiftJis;  // of the text and of the renderings
  // Where interlinear lines wrap, in display columns; 0 never wraps.
  size_t width = kDefaultWidth;
  // html: the path of the first page when the output is a file. A text whose
  // page would hold more than page_text bytes of text goes into linked pages
  // of about that much each, the later ones beside the first (NAME-2.html,
  // NAME-3.html, ... for NAME.html), written with CR LF line ends when crlf.
  // Empty: one page, whatever its length.
  std::string page_path = {};
  size_t page_text = kPageText;
  bool crlf = false;
  // tsv: the number in the text of the first line the writer is given, for
  // a part of the text converted on its own; the header row opens the rows
  // of line 1 only.
  size_t first_line = 1;
};

// Receives the tokens of one text, in order. The bytes are in the text's
// encoding; none holds a '\n'. The positions that a writer reports (the
// column of a word) count display columns (display_width) of the line as the
// pass gives it, its tabs expanded.
//
// In a Shift-JIS text the second byte of a double-byte character may be an
// ASCII letter ("、" is 0x81 0x41), so a word token may begin inside a
// character. The writers other than replace take such a token as part of the
// Japanese text around it: no rendering, no row, not counted.
class GlossWriter {
 public:
  virtual ~GlossWriter() = default;
  // Bytes that are no word looked up: blanks, punctuation, words that begin
  // with a digit, bytes from 0x80 on. Consecutive calls may split a run, even
  // inside a character.
  virtual void other(std::string_view bytes) = 0;
  // A word token (ASCII letters and digits, the first a letter) and its
  // rendering, or nullptr when the dictionary lacks it. An empty rendering is
  // the dictionary's way to drop the word. The bytes need to live only
  // during the call.
  virtual void word(std::string_view word, const std::string_view* rendering) = 0;
  // A word token that the reader knows (known_words.h), which goes out
  // without its rendering; the bytes need to live only during the call.
  // Written as other() bytes unless the format marks such words.
  virtual void known(std::string_view word) { other(word); }
  // The end of a line of the text.
  virtual void line_end() = 0;
  // The end of the text (a last line without its line end has had its
  // tokens): writes what the writer still holds.
  virtual void finish() = 0;
  // After finish(): whether the writer could do its part. A writer that
  // keeps bytes of its own (the html page's body, in a temporary file) may
  // fail there; the output is then incomplete and must not be kept.
  virtual Status status() const { return Status(); }
};

// A writer of format into out. kReplace is here too, for completeness; the
// conversion pass writes it on a faster path of its own. For kHtml, out must
// convert to UTF-8.
std::unique_ptr<GlossWriter> make_gloss_writer(Format format, OutputStream* out,
                                               const GlossContext& context);

}  // namespace kvt
