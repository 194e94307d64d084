// The dictionary scanner, the index builder and the viewer's look-up: any
// bytes as KVT.DIC.
#include <string>
#include <string_view>

#include "common/dictionary.h"
#include "common/letter_index.h"
#include "fuzz/check.h"

namespace kvt {
namespace {

void check_lines(std::string_view raw) {
  const size_t text_end = raw.substr(0, raw.find('\x1a')).size();
  DictScanner scanner(raw);
  DictLine line;
  uint64_t at = 0;
  while (scanner.next(&line)) {
    FUZZ_CHECK(line.start == at && line.end > line.start && line.end <= text_end,
               "the scanner's lines do not follow one another through the text");
    const std::string_view bytes = raw.substr(line.start, line.end - line.start);
    FUZZ_CHECK(line.has_line_end == (bytes.back() == '\n'), "a line end where none is, or none");
    FUZZ_CHECK(bytes.find('\n') == (line.has_line_end ? bytes.size() - 1 : std::string_view::npos),
               "a line holds more than one line end");
    FUZZ_CHECK(line.text.find('\r') == std::string_view::npos, "a line keeps a CR");
    FUZZ_CHECK(line.is_entry == (line.text.find(':') != std::string_view::npos),
               "an entry is a line with a colon");
    FUZZ_CHECK(line.header < 0 || line.has_line_end, "a line without a line end opens a section");
    FUZZ_CHECK(!line.is_live_entry() || can_be_looked_up(line.english),
               "a live entry cannot be looked up");
    at = line.end;
  }
  FUZZ_CHECK(at == text_end, "the scanner stops before the end of the text");
}

// Every slot points just behind a header of its letter, or takes the value
// of the next letter's slot when the letter has none.
void check_index(std::string_view raw, const LetterIndex& index) {
  FUZZ_CHECK(index[kLetters] == raw.size(), "slot 26 is not the dictionary's length");
  for (int k = kLetters - 1; k >= 0; --k) {
    if (index[k] == index[k + 1]) continue;
    const uint64_t behind = index[k];
    FUZZ_CHECK(behind > 0 && behind <= raw.size() && raw[behind - 1] == '\n',
               "a slot does not stand behind a line end");
    DictScanner scanner(raw, raw.rfind('\n', behind - 2) == std::string_view::npos
                                 ? 0
                                 : raw.rfind('\n', behind - 2) + 1);
    DictLine line;
    FUZZ_CHECK(scanner.next(&line) && line.end == behind && line.header == k,
               "a slot points behind a line that is no header of its letter");
  }
}

void check(std::string_view raw) {
  check_lines(raw);
  const LetterIndex index = build_index(raw);
  check_index(raw, index);
  // Every word the viewer finds is the English part of a live entry there.
  DictScanner scanner(raw);
  DictLine line;
  for (int n = 0; n < 64 && scanner.next(&line); ++n) {
    if (!line.is_live_entry()) continue;
    const std::string word(line.english);
    const std::optional<FoundEntry> found = find_from_slot(raw, index, word);
    if (!found) continue;
    DictScanner at(raw, found->start);
    DictLine entry;
    FUZZ_CHECK(at.next(&entry) && entry.is_live_entry() && entry.english == word &&
                   entry.end == found->end,
               "the viewer finds a line that is no entry of the word");
  }
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
