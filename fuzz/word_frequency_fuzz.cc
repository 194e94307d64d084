// JMdict's frequency tags: any entry bodies, read whole, line by line, and
// from a file (plain or gzip'd) whose first block ends anywhere in them.
#include <zlib.h>

#include <string>
#include <string_view>

#include "common/testing.h"
#include "fuzz/check.h"
#include "importer/text_lines.h"
#include "importer/word_frequency.h"

namespace kvt {
namespace {

// The block that the file reader takes at once.
constexpr size_t kBlock = 1 << 20;
// The longest text that the first block can end in; longer ones are cut there.
constexpr size_t kLongest = 1 << 12;

// A gzip member holding bytes.
std::string gzip_member(std::string_view bytes) {
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, bytes.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A line of filler that holds no tag, long enough that with the rest of the
// filler and a text the first block ends in the text.
const std::string& filler() {
  static const std::string line = std::string(kBlock - kLongest - 1, 'x') + "\n";
  return line;
}

// The file whose first block ends cut bytes into text: the filler and text,
// as one plain file or as two gzip members (the first made once).
std::string file_bytes(std::string_view text, size_t cut, bool gzip) {
  const std::string rest = std::string(kLongest - cut, 'x') + "\n" + std::string(text);
  if (!gzip) return filler() + rest;
  static const std::string first = gzip_member(filler());
  return first + gzip_member(rest);
}

void check(const uint8_t* data, size_t size) {
  static const ScratchDir dir;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const uint8_t choice = take_byte(&text);
  const size_t high = take_byte(&text);
  const size_t at = high * 256 + take_byte(&text);
  if (text.size() > kLongest) text = text.substr(0, kLongest);

  WordFrequency whole;
  whole.add_lines(text);
  for (std::string_view rest = text, line; take_line(&rest, &line);) {
    const int tier = whole.tier(line);
    FUZZ_CHECK(tier >= kCommonest && tier <= kNotListed, "a tier out of range");
    const std::string_view stem = without_shaping_ending(line);
    FUZZ_CHECK(line.starts_with(stem) && stem.empty() == line.empty(),
               "a word without its ending is no start of it");
  }

  // Lines read in any number of calls give what the whole text gives.
  WordFrequency by_lines;
  for (std::string_view rest = text; !rest.empty();) {
    const size_t nl = rest.find('\n');
    const size_t end = nl == std::string_view::npos ? rest.size() : nl + 1;
    by_lines.add_lines(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  FUZZ_CHECK(by_lines == whole, "the text read a line at a time reads otherwise");

  // A file of a megabyte takes the time of many texts: one input in four.
  if ((choice & 6) != 0) return;
  const size_t cut = at % (text.size() + 1);
  const std::string path = dir.file("jpn.dict");
  write_bytes(path, file_bytes(text, cut, choice & 1));
  WordFrequency from_file;
  std::string err;
  FUZZ_CHECK(read_frequency_file(path, &from_file, &err), "a readable file is refused");
  FUZZ_CHECK(from_file == whole, "a text cut by the file's blocks reads otherwise");
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}
