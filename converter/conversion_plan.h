// The choices the conversion of one text makes, taken in one place from the
// run's settings and from what the text's survey found: kvt and the fuzz
// targets convert by the same plan.
#pragma once

#include <optional>

#include "common/line_store.h"
#include "converter/formats/gloss_writer.h"
#include "converter/io/text_encoding.h"
#include "converter/line_converter.h"

namespace kvt {

// The form of a conversion's output bytes.
struct OutputForm {
  TextEncoding encoding = TextEncoding::kShiftJis;
  bool crlf = true;  // CR LF line ends, else LF

  bool operator==(const OutputForm&) const = default;
};

// What a plan is made from.
struct PlanRequest {
  Format format = Format::kReplace;
  TextEncoding encoding = TextEncoding::kShiftJis;             // the text's
  std::optional<TextEncoding> output_encoding = std::nullopt;  // asked for, else the text's
  bool text_crlf = false;                                      // the text's line ends are CR LF
  bool crlf = false;             // CR LF asked for, for UTF-8 output too
  bool counting = false;         // the words go into a tally
  bool threads = false;          // worker threads are at hand
  size_t width = kDefaultWidth;  // where interlinear lines wrap; 0 never
  // --phrases (true) or --words (false); else each format's own choice.
  std::optional<bool> phrases = std::nullopt;
  bool known_words = false;  // the words the reader knows go out without a gloss
  bool words = false;        // --words: the gloss formats look words up one by one
  bool context = false;      // --context: the replacement reads words in context too
};

// How one text is converted.
struct ConversionPlan {
  Format format = Format::kReplace;
  TextEncoding encoding = TextEncoding::kShiftJis;  // the text's, and its renderings'
  OutputForm output;
  // How the reader counts and treats the tabs: the pass expands those of a
  // Shift-JIS text itself, as it gives out the bytes between the words.
  TabColumns tab_columns = TabColumns::kBytes;
  Tabs tabs = Tabs::kLeftIn;
  GluedWords glued = GluedWords::kLookedUp;
  bool utf8 = false;                // a word may hold letters beyond ASCII
  bool recoded_renderings = false;  // the renderings are converted from Shift-JIS to UTF-8
  bool on_threads = false;          // the text is converted in chunks on worker threads
  size_t width = kDefaultWidth;     // where interlinear lines wrap; 0 never
  bool phrases = false;             // phrase entries are glossed as one unit (PhraseJoiner)
  bool known_words = false;         // the known filter stands before the writer
  // Each word is read in its sentence (converter/reading/sense_chooser.h).
  bool context = false;

  bool operator==(const ConversionPlan&) const = default;
};

// The plan for request:
// - the output is UTF-8 for html, else in the encoding asked for, else in the
//   text's; Shift-JIS output has the DOS line ends it always had, UTF-8
//   output CR LF when the text has them or they are asked for;
// - in a Shift-JIS text the replacement takes every byte alone, as it always
//   did (a word glued to a double-byte character is looked up, and left
//   uncounted when the words are counted), while the other formats split such
//   a word off the character; in a UTF-8 text every word is looked up and
//   tabs count characters;
// - the gloss formats join the words of a phrase entry and read each word
//   in its context unless --words is given; the replacement joins phrases
//   only with --phrases or --context, and reads in context only with
//   --context;
// - the replacement goes on worker threads, the graded one too (a known
//   word is known wherever it stands), and only without phrases and context;
//   so do bracket, interlinear and tsv with --words and no known words;
// - the known filter goes into the chain when known words are asked for.
ConversionPlan plan_for(const PlanRequest& request);

// Whether a conversion of format reads its words in context: the gloss
// formats unless --words (words) is given, the replacement only with
// --context (context). Every text of a run reads so or none does.
bool reads_in_context(Format format, bool words, bool context);

}  // namespace kvt
