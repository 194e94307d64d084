// The DOS text reader and the line store: any bytes as a text file.
#include <algorithm>
#include <string>
#include <string_view>

#include "common/dos_text.h"
#include "common/line_store.h"
#include "fuzz/check.h"
#include "fuzz/memory_file.h"

namespace kvt {
namespace {

// The text as the rules say a reader sees it: up to the first Ctrl-Z, CRs dropped.
std::string dos_text(std::string_view raw) {
  std::string out;
  for (char c : raw.substr(0, raw.find(kCtrlZ))) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

// Tabs expanded to stops every kTabWidth bytes of their line.
std::string expanded(std::string_view text) {
  std::string out;
  size_t column = 0;
  for (char c : text) {
    if (c == '\t') {
      do {
        out.push_back(' ');
      } while (++column % kTabWidth != 0);
      continue;
    }
    out.push_back(c);
    column = c == '\n' ? 0 : column + 1;
  }
  if (!out.empty() && out.back() != '\n') out.push_back('\n');
  return out;
}

void check(std::string_view input) {
  const size_t block = 1 + take_byte(&input) % 64;
  const std::string want = dos_text(input);
  const std::string lines = expanded(want);

  UniqueFd fd = memory_file(input);
  DosBlockReader reader(fd.get(), block);
  std::string read;
  for (std::string_view b; reader.next(&b);) read.append(b);
  FUZZ_CHECK(!reader.failed(), "the block reader failed on a readable file");
  FUZZ_CHECK(read == want, "the block reader lost or gained a byte before the first Ctrl-Z");

  ::lseek(fd.get(), 0, SEEK_SET);
  LineReader line_reader(fd.get());
  std::string pieces;
  for (std::string_view p; line_reader.next(&p);) {
    FUZZ_CHECK(!p.empty(), "the line reader delivered an empty piece");
    pieces.append(p);
  }
  FUZZ_CHECK(pieces == lines, "the line reader's pieces are not the text with its tabs expanded");

  LineStore store;
  store.load(std::string(input));
  const size_t count = static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n'));
  FUZZ_CHECK(store.size() == count, "the line store counts another number of lines");
  std::string joined;
  for (size_t i = 0; i < store.size(); ++i) {
    const std::string_view l = store.line(i);
    FUZZ_CHECK(!l.empty() && l.back() == '\n' && l.find('\n') == l.size() - 1,
               "a stored line is not one line with its newline");
    joined.append(l);
  }
  FUZZ_CHECK(joined == lines, "the line store's lines are not the text with its tabs expanded");
  // Asked for backwards, the lines are the same.
  size_t end = joined.size();
  for (size_t i = store.size(); i-- > 0;) {
    const std::string_view l = store.line(i);
    FUZZ_CHECK(joined.compare(end - l.size(), l.size(), l) == 0,
               "a line asked for out of order differs");
    end -= l.size();
  }
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
