// The index reader: any bytes as KVT.IDX.
#include <string>
#include <string_view>

#include "common/letter_index.h"
#include "fuzz/check.h"

namespace kvt {
namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// What the file must be to be read: as DOS text, exactly 27 runs of decimal
// digits, each in 0..4294967295, with white space between and around them.
bool readable(std::string_view raw, LetterIndex* want) {
  std::string text;
  for (char c : raw.substr(0, raw.find('\x1a'))) {
    if (c != '\r') text.push_back(c);
  }
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    if (is_blank(text[i])) {
      ++i;
      continue;
    }
    uint64_t value = 0;
    for (; i < text.size() && !is_blank(text[i]); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      value = value * 10 + static_cast<uint64_t>(text[i] - '0');
      if (value > kMaxIndexValue) return false;
    }
    if (count == kIndexSlots) return false;
    (*want)[count++] = value;
  }
  return count == kIndexSlots;
}

void check(std::string_view raw) {
  LetterIndex want{}, got{};
  const bool ok = parse_index(raw, &got);
  FUZZ_CHECK(ok == readable(raw, &want),
             "the index reader accepts what is no index, or refuses one");
  if (!ok) return;
  FUZZ_CHECK(got == want, "the index reader reads other numbers than the file holds");
  LetterIndex again{};
  FUZZ_CHECK(parse_index(format_index(got), &again) && again == got,
             "a written index does not read back the same");
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
