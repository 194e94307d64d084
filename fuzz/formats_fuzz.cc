// The output formats and the UTF-8 text path: any text, any dictionary, in
// either encoding, into each format.
#include <string>
#include <string_view>

#include "converter/io/text_encoding.h"
#include "fuzz/check.h"
#include "fuzz/conversion.h"

namespace kvt {
namespace {

constexpr Format kFormats[] = {Format::kReplace, Format::kBracket, Format::kInterlinear,
                               Format::kHtml, Format::kTsv};

// Whether text is valid UTF-8 with at least one multi-byte character, by the
// decoder rather than by the detector under test.
bool utf8_by_code_points(std::string_view text) {
  bool multibyte = false;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    bool whole = true;
    next_code_point(text, &i, &whole);
    if (!whole) return false;
    multibyte = multibyte || i - at > 1;
  }
  return multibyte;
}

void check(const uint8_t* data, size_t size) {
  auto parts = split_parts(data, size, 2);
  const uint8_t choice = take_byte(&parts[0]);
  const std::string_view text = parts[0], dictionary = parts[1];

  // The detector says the same however the text is cut.
  const size_t cut = choice % 7 + 1;
  Utf8Detector whole, pieces;
  whole.feed(text);
  for (size_t i = 0; i < text.size(); i += cut) pieces.feed(text.substr(i, cut));
  FUZZ_CHECK(whole.is_utf8() == pieces.is_utf8(), "the UTF-8 detector depends on the cuts");
  FUZZ_CHECK(whole.is_utf8() == utf8_by_code_points(text),
             "the UTF-8 detector and the decoder disagree");

  // The choices kvt's options and a text's survey give: the format, an
  // output encoding asked for, CR LF asked for or in the text, counting.
  Conversion c;
  c.request.format = kFormats[choice % 5];
  c.request.encoding = whole.is_utf8() ? TextEncoding::kUtf8 : TextEncoding::kShiftJis;
  if (choice & 0x80) c.request.output_encoding = TextEncoding::kUtf8;
  if (choice & 0x08) c.request.output_encoding = TextEncoding::kShiftJis;
  c.request.crlf = (choice & 0x40) != 0;
  c.request.text_crlf = (choice & 0x20) != 0;
  const LetterIndex index = build_index(dictionary);
  const std::string out = convert_text(text, dictionary, index, c);
  if (choice & 0x10) {
    WordTally tally(true);
    Conversion counting = c;
    counting.tally = &tally;
    FUZZ_CHECK(convert_text(text, dictionary, index, counting) == out,
               "counting the words changes a format's output");
  }
  // Word by word, the formats that go on threads write there, the text in
  // chunks of a few bytes, what one pass writes.
  Conversion words = c;
  words.request.words = true;
  ThreadPool pool(2);
  Conversion chunked = words;
  chunked.threads = &pool;
  chunked.chunk_bytes = 1 + text.size() % 7;
  FUZZ_CHECK(convert_text(text, dictionary, index, chunked) ==
                 convert_text(text, dictionary, index, words),
             "a format on worker threads differs from a single pass");
  const uint64_t allowed =
      control_bytes(text) | control_bytes(dictionary) | control_bytes("\t\r\n");
  FUZZ_CHECK((control_bytes(out) & ~allowed) == 0,
             "a format writes a control byte that neither text nor dictionary holds");
  FUZZ_CHECK(display_width(out, plan_of(c).output.encoding) <= out.size() * 2,
             "a width beyond two columns a byte");
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}
