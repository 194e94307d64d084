// The word splitter and the conversion pass: any text, any dictionary, any index.
#include <string>
#include <string_view>

#include "converter/parallel_convert.h"
#include "fuzz/check.h"
#include "fuzz/conversion.h"

namespace kvt {
namespace {

// The text as a conversion without a single known word writes it: the DOS
// text, tabs expanded, every line ended by CR LF.
std::string unchanged(std::string_view text) {
  std::string out;
  size_t column = 0;
  bool open = false;
  for (char c : text.substr(0, text.find(kCtrlZ))) {
    if (c == '\r') continue;
    if (c == '\n') {
      out += "\r\n";
      column = 0;
      open = false;
      continue;
    }
    open = true;
    if (c == '\t') {
      do {
        out.push_back(' ');
      } while (++column % kTabWidth != 0);
      continue;
    }
    out.push_back(c);
    ++column;
  }
  if (open) out += "\r\n";
  return out;
}

// The replacement cut into chunks of chunk_bytes on worker threads.
std::string convert_in_chunks(std::string_view text, std::string_view dictionary,
                              const LetterIndex& index, size_t chunk_bytes) {
  const LookupTable words(dictionary, index);
  UniqueFd in = memory_file(text);
  UniqueFd out = memory_file("");
  ChunkJob job{&words, TextEncoding::kShiftJis, TextEncoding::kShiftJis,
               true,   GluedWords::kLookedUp,   false};
  job.chunk_bytes = chunk_bytes;
  ProgressCount quiet(nullptr, false);
  ThreadPool pool(2);
  const ParallelOutcome done =
      convert_in_parallel(in.get(), text_length(text), out.get(), job, &pool, nullptr, &quiet);
  FUZZ_CHECK(done.read_error.empty() && done.write_error.empty(),
             "a conversion on worker threads failed on files in memory");
  return contents(out.get());
}

void check(const uint8_t* data, size_t size) {
  const auto parts = split_parts(data, size, 3);
  const std::string_view text = parts[0], dictionary = parts[1];
  const LetterIndex index = index_for(dictionary, parts[2]);
  const Conversion sjis;

  FUZZ_CHECK(convert_text(text, "", index_for("", ""), sjis) == unchanged(text),
             "a text without known words does not convert to itself");
  const std::string out = convert_text(text, dictionary, index, sjis);
  FUZZ_CHECK(convert_in_chunks(text, dictionary, index, 1 + size % 7) == out,
             "the conversion on worker threads differs from a single pass");
  const uint64_t allowed = control_bytes(text) | control_bytes(dictionary) | control_bytes("\r\n");
  FUZZ_CHECK((control_bytes(out) & ~allowed) == 0,
             "the output holds a control byte that neither text nor dictionary holds");
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}
