// The converter's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "converter/formats/gloss_writer.h"
#include "converter/io/text_encoding.h"

namespace kvt {

// The name that stands for standard input (as a file) and standard output
// (as -o's value).
constexpr std::string_view kStandardStream = "-";

struct ConvertOptions {
  std::vector<std::string> inputs;    // in the order given; "-" is standard input
  std::optional<std::string> output;  // -o: a file, a folder (ending in '/', or one that
                                      // exists), or "-" for standard output
  Format format = Format::kReplace;
  std::optional<TextEncoding> encoding;  // of the texts; detected when not given
  // --encoding's iconv name when it is neither UTF-8 nor Shift-JIS (encoding
  // is then UTF-8, the form the texts are converted into); else empty.
  std::string recoded_from;
  std::optional<TextEncoding> output_encoding;  // the texts' own when not given
  bool crlf = false;                            // CR LF line ends for UTF-8 output too
  std::optional<std::string> unknown;           // --unknown: where the list goes
  bool stats = false;
  std::optional<size_t>
      jobs;  // -j: threads a text is converted on; the machine's cores when not given
  std::optional<size_t> width;       // --width: where interlinear lines wrap; 0 never
  std::optional<std::string> known;  // --known: a list of known words, or "none"
  std::optional<size_t> level;       // --level: the commonest words that count as known
  // --phrases (true) or --words (false): whether phrase entries are glossed
  // as one unit; else each format's own choice (the gloss formats join them).
  std::optional<bool> phrases;
  bool words = false;    // --words: the gloss formats look each word up by itself
  bool context = false;  // --context: the replacement reads words in context too
  bool help = false;
  bool version = false;
  // No option at all was given: the plain run, whose messages and output
  // stay exactly as they always were.
  bool plain = true;
};

// The most threads -j takes.
constexpr size_t kMaxJobs = 1024;

// The widest --width.
constexpr size_t kMaxWidth = 100000;

// The highest --level.
constexpr size_t kMaxLevel = 1000000;

// The default file of --unknown without a value.
constexpr std::string_view kUnknownList = "unknown.tsv";

// Parses argv. Options may stand before, among and behind the file names, in
// the usual forms (-o FILE, -oFILE, --output=FILE, --output FILE, --format=X,
// ...); "--" ends them. Returns an error for an unknown option or a bad value.
Status parse_options(int argc, char** argv, ConvertOptions* options);

// Where interlinear lines wrap: --width's value; without it the terminal's
// width when the conversion goes to standard output (to_stdout) and that is a
// terminal, else kDefaultWidth.
size_t interlinear_width(const ConvertOptions& options, bool to_stdout);

// The text that --help shows.
extern const char* const kConvertHelp;

}  // namespace kvt
