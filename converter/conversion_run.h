// A run of the converter: the dictionary read once, each text converted into
// its output in the chosen format.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "common/atomic_file.h"
#include "common/console.h"
#include "common/known_words.h"
#include "common/letter_index.h"
#include "common/lookup_table.h"
#include "common/unique_fd.h"
#include "converter/conversion_plan.h"
#include "converter/formats/gloss_writer.h"
#include "converter/io/text_encoding.h"
#include "converter/text_survey.h"
#include "converter/thread_pool.h"
#include "converter/word_tally.h"
#include "tagger/pos_tagger.h"

namespace kvt {

// The output name that stands for standard output.
constexpr std::string_view kStandardOutput = "-";

// How every text of a run is converted.
struct RunSettings {
  Format format = Format::kReplace;
  std::optional<TextEncoding> encoding;  // the texts' own, detected when not given
  // The iconv name of the texts' encoding when it is neither UTF-8 nor
  // Shift-JIS (encoding is then UTF-8): each text is converted into UTF-8
  // before it is read. Empty for none.
  std::string recoded_from;
  std::optional<TextEncoding> output_encoding;  // the text's own when not given
  bool crlf = false;                            // CR LF for UTF-8 output too
  bool show_progress = true;                    // on the console, when it is a terminal
  size_t jobs = 1;                              // threads a replacement runs on
  size_t width = kDefaultWidth;                 // where interlinear lines wrap; 0 never
  // --phrases (true) or --words (false); else each format's own choice.
  std::optional<bool> phrases;
  const KnownWordList* known = nullptr;  // known words go out without a gloss
  bool words = false;                    // --words: the gloss formats look words up one by one
  bool context = false;                  // --context: the replacement reads words in context too
};

// The encoding a text of survey is read in, in a run of settings.
TextEncoding text_encoding_of(const RunSettings& settings, const TextSurvey& survey);
// The plan of a text of survey read in encoding, in a run of settings;
// counting when its words are counted, threads when it goes on the run's.
ConversionPlan plan_of_run(const RunSettings& settings, TextEncoding encoding,
                           const TextSurvey& survey, bool counting, bool threads);

struct AheadJob;
struct AheadText;

class ConversionRun {
 public:
  // Messages go to console (standard output, or standard error when the
  // conversion goes to standard output).
  ConversionRun(Console* console, const RunSettings& settings);

  // Converts the w lines of the text that input_fd (named input) delivers
  // from its current position into output: a file, which it replaces only
  // once it is complete, or standard output when output is "-". The output
  // is created first, then the dictionary and the index are read (once per
  // run). Every failure is reported after the alternate screen is left: its
  // message on the console, what failed and why on standard error. Counts
  // the words into *tally when it is given. Returns false on failure; fatal() then tells
  // whether the dictionary or the index failed, which ends the whole run.
  bool convert(const std::string& input, int input_fd, const TextSurvey& survey,
               const std::string& output, WordTally* tally);
  bool fatal() const { return fatal_; }
  // What the texts converted ahead of their turn share (ahead_conversion.h):
  // false, with *job untouched, while none can be, as before the dictionary
  // is read, in a run of one job, or when the texts are recoded first.
  bool ahead_job(bool count_words, AheadJob* job);
  // Ends a text that convert_ahead() converted into text, once its messages
  // up to its output's name are printed and the output was checked, as
  // convert() would end it: its messages, and its output named. Returns
  // false on failure.
  bool finish_ahead(const std::string& output, AheadText* text);
  // The threads that the run's texts are surveyed and replaced on, shared
  // by all of them; null when the run has one job.
  ThreadPool* threads() { return threads_.get(); }

  // The encoding a text of this survey is read in.
  TextEncoding text_encoding(const TextSurvey& survey) const;
  // Where the text of input_fd (at its start), named input, is read from:
  // *read_fd is input_fd, or a UTF-8 form of the text in *recoded when it is
  // in another encoding than UTF-8 and Shift-JIS, detected (a line on
  // standard error names it) or asked for; *survey becomes that form's. A
  // text detected as Shift-JIS with bytes that no character has gets a
  // warning naming its first such line. *encoding is the encoding read.
  Status text_to_read(const std::string& input, int input_fd, TextSurvey* survey, UniqueFd* recoded,
                      int* read_fd, TextEncoding* encoding) const;

 private:
  bool load_dictionary();
  // The tagger's model for the plans in context, read once per run; null
  // when the model cannot be read, which a warning on standard error says
  // once: the words are then looked up one by one.
  const PosModel* tagger_model();
  // The word table, its renderings converted into UTF-8 when recoded; null,
  // with *status saying why, when they cannot be converted.
  const LookupTable* lookup(bool recoded, Status* status);
  bool fail(std::string_view message, std::string_view name, const Status& why);
  // The warning that replaced characters had no form in the output's encoding.
  static void warn_replaced(const std::string& shown_name, size_t replaced);

  Console* console_;
  RunSettings settings_;
  bool loaded_ = false;
  bool fatal_ = false;
  LetterIndex index_{};
  std::unique_ptr<LookupTable> sjis_lookup_;
  std::unique_ptr<LookupTable> utf8_lookup_;
  std::unique_ptr<ThreadPool> threads_;
  SweptFolders swept_;  // the outputs' folders cleaned of what killed runs left
  bool tagger_tried_ = false;
  std::unique_ptr<PosModel> tagger_model_;
  // The encoding and the line ends of standard output, once a text went there.
  std::optional<OutputForm> stdout_form_;
};

}  // namespace kvt
