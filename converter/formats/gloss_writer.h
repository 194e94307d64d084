// The output formats of a conversion. The conversion pass hands each writer
// the text's tokens in order; the writer decides what goes out.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "converter/output_stream.h"
#include "converter/text_encoding.h"

namespace kvt {

enum class Format {
  kReplace,      // each found word replaced by its rendering (the default)
  kBracket,      // each found word followed by its rendering: morning(朝)
  kInterlinear,  // each line followed by a line with the renderings under their words
  kHtml,         // one self-contained UTF-8 page, the renderings as ruby above their words
  kTsv,          // one row per word token: line, column, word, rendering
};

// "replace", "bracket", "interlinear", "html", "tsv".
std::optional<Format> parse_format(std::string_view name);
// The extension of an output file of the format: ".jap" for replace and
// bracket, ".txt" for interlinear, ".html", ".tsv".
std::string_view format_extension(Format format);

// What a writer knows of the text it writes.
struct GlossContext {
  std::string title;                                // the text's name as the user gave it
  TextEncoding encoding = TextEncoding::kShiftJis;  // of the text and of the renderings
};

// Receives the tokens of one text, in order. The bytes are in the text's
// encoding; none holds a '\n'.
class GlossWriter {
 public:
  virtual ~GlossWriter() = default;
  // Bytes that are no word looked up: blanks, punctuation, words that begin
  // with a digit, bytes from 0x80 on. Consecutive calls may split a run.
  virtual void other(std::string_view bytes) = 0;
  // A word token (ASCII letters and digits, the first a letter) and its
  // rendering, or nullptr when the dictionary lacks it.
  virtual void word(std::string_view word, const std::string_view* rendering) = 0;
  // The end of a line of the text.
  virtual void line_end() = 0;
  // The end of the text (a last line without its line end has had its
  // tokens): writes what the writer still holds.
  virtual void finish() = 0;
};

// A writer of format into out. kReplace is here too, for completeness; the
// conversion pass writes it on a faster path of its own.
std::unique_ptr<GlossWriter> make_gloss_writer(Format format, OutputStream* out,
                                               const GlossContext& context);

}  // namespace kvt
