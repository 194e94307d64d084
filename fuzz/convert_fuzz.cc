// The word splitter and the conversion pass: any text, any dictionary, any index.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The words of a text as a tally holds them.
struct Counted {
  size_t tokens = 0;
  size_t found = 0;
  std::vector<std::pair<std::string, size_t>> unknown;

  bool operator==(const Counted&) const = default;
};
Counted counted(const WordTally& tally) {
  return Counted{tally.tokens(), tally.found(), tally.unknown_by_count()};
}

void check(const uint8_t* data, size_t size) {
  const auto parts = split_parts(data, size, 3);
  const std::string_view text = parts[0], dictionary = parts[1];
  const LetterIndex index = index_for(dictionary, parts[2]);

  FUZZ_CHECK(convert_text(text, "", index_for("", ""), Conversion{}) == unchanged(text),
             "a text without known words does not convert to itself");
  const std::string out = convert_text(text, dictionary, index, Conversion{});
  const uint64_t allowed = control_bytes(text) | control_bytes(dictionary) | control_bytes("\r\n");
  FUZZ_CHECK((control_bytes(out) & ~allowed) == 0,
             "the output holds a control byte that neither text nor dictionary holds");

  // Counting the words, on one thread or on several, leaves the output as it is.
  WordTally one(true), chunks(true);
  FUZZ_CHECK(convert_text(text, dictionary, index, Conversion{.tally = &one}) == out,
             "counting the words changes the output");
  ThreadPool pool(2);
  const Conversion on_threads{.tally = &chunks, .threads = &pool, .chunk_bytes = 1 + size % 7};
  FUZZ_CHECK(convert_text(text, dictionary, index, on_threads) == out,
             "the conversion on worker threads differs from a single pass");
  FUZZ_CHECK(counted(chunks) == counted(one),
             "the words counted on worker threads differ from a single pass's");
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}
