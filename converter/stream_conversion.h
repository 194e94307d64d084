// The conversion of one text, from its open file into its output, as its
// plan says: the one path that kvt and the fuzz targets take.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "common/known_words.h"
#include "common/lookup_table.h"
#include "common/status.h"
#include "converter/conversion_plan.h"
#include "converter/parallel_convert.h"
#include "converter/progress.h"
#include "converter/thread_pool.h"
#include "converter/word_tally.h"
#include "tagger/pos_tagger.h"

namespace kvt {

// The text: an open file (not owned), read from its current position.
struct TextInput {
  int fd = -1;
  std::string_view name;  // in messages, and the title of an html page
  size_t bytes = 0;       // its length before its first Ctrl-Z (TextSurvey::bytes)
  size_t lines = 0;       // the lines converted (TextSurvey::lines)
  // The text read already, as LineReader takes a text in memory (no CRs,
  // its last line ended); fd is not read then. Never on threads.
  const std::string* memory = nullptr;
};

// Where the output goes: an open file (not owned), written from its current position.
struct ConversionOutput {
  int fd = -1;
  std::string_view name;  // in messages
  // The file being written, when it is a file that is replaced once complete
  // (not standard output nor a device): an html page's later pages go beside it.
  std::string_view path = {};
};

// What a conversion uses beside its text and its output.
struct ConversionTools {
  WordTally* tally = nullptr;  // counts the words when given; the plan was made for counting
  ProgressCount* progress = nullptr;
  ThreadPool* threads = nullptr;  // needed by a plan on threads
  size_t chunk_bytes = kChunkBytes;
  const KnownWordList* known = nullptr;  // needed by a plan with known words
  // The tagger's model for a plan in context; without it such a plan looks
  // its words up one by one.
  const PosModel* tagger_model = nullptr;
};

// The word table whose renderings are in the text's encoding; null, with
// *status saying why, when there is none. Asked once the output is known to
// take the text's bytes.
using WordTableSource = std::function<const LookupTable*(Status* status)>;

// What a conversion ends with.
struct StreamOutcome {
  Status status;        // the first failure: what could not be read or written, and why
  size_t replaced = 0;  // characters that had no form in the output's encoding and went out as '?'
};

// Converts the text of in into out as plan says, with the word table that
// words gives. On a failure the output is incomplete.
StreamOutcome convert_stream(const ConversionPlan& plan, const TextInput& in,
                             const ConversionOutput& out, const WordTableSource& words,
                             const ConversionTools& tools);

}  // namespace kvt
