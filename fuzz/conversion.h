// One conversion of a text with a dictionary, as kvt runs it, into memory:
// shared by the targets of the conversion pass and of the formats.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/dictionary.h"
#include "common/dos_text.h"
#include "common/letter_index.h"
#include "common/lookup_table.h"
#include "common/sjis.h"
#include "converter/conversion_plan.h"
#include "converter/progress.h"
#include "converter/stream_conversion.h"
#include "converter/thread_pool.h"
#include "converter/word_tally.h"
#include "fuzz/check.h"
#include "fuzz/memory_file.h"

namespace kvt {

// A conversion as kvt runs it: the request its plan is made from, the
// counting and the threads following tally and threads.
struct Conversion {
  PlanRequest request;
  WordTally* tally = nullptr;
  ThreadPool* threads = nullptr;
  size_t chunk_bytes = kChunkBytes;
};

// The plan kvt makes for c.
inline ConversionPlan plan_of(const Conversion& c) {
  PlanRequest request = c.request;
  request.counting = c.tally != nullptr;
  request.threads = c.threads != nullptr;
  return plan_for(request);
}

// The index the input gives when it is one, else the dictionary's own.
inline LetterIndex index_for(std::string_view dictionary, std::string_view index_text) {
  LetterIndex index{};
  if (!parse_index(index_text, &index)) index = build_index(dictionary);
  return index;
}

// Converts text as kvt does with the table words (its parts in the text's
// encoding) and returns the output's bytes.
inline std::string convert_with(const LookupTable& words, std::string_view text,
                                const Conversion& c) {
  UniqueFd in = memory_file(text);
  UniqueFd out = memory_file("");
  UniqueFd console_fd = memory_file("");
  Console console(console_fd.get());
  ProgressCount progress(&console);
  const StreamOutcome done = convert_stream(
      plan_of(c), TextInput{in.get(), "text", text_length(text), SIZE_MAX},
      ConversionOutput{out.get(), "output"}, [&](Status*) { return &words; },
      ConversionTools{c.tally, &progress, c.threads, c.chunk_bytes});
  FUZZ_CHECK(done.status.ok(), done.status.message().c_str());
  return contents(out.get());
}

// Converts text as kvt does with the table of dictionary and index.
inline std::string convert_text(std::string_view text, std::string_view dictionary,
                                const LetterIndex& index, const Conversion& c) {
  std::unique_ptr<Recoder> recode;
  if (plan_of(c).recoded_renderings) recode = std::make_unique<Recoder>("CP932", "UTF-8");
  return convert_with(LookupTable(dictionary, index, recode.get()), text, c);
}

// The control bytes (below 0x20, and DEL) that bytes holds, as a bit set.
inline uint64_t control_bytes(std::string_view bytes) {
  uint64_t set = 0;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20) set |= uint64_t{1} << c;
    if (c == 0x7F) set |= uint64_t{1} << 32;
  }
  return set;
}

}  // namespace kvt
