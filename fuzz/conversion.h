// One conversion of a text with a dictionary, as kvt runs it, into memory:
// shared by the targets of the conversion pass and of the formats.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/dictionary.h"
#include "common/letter_index.h"
#include "common/line_store.h"
#include "common/lookup_table.h"
#include "common/sjis.h"
#include "converter/formats/gloss_writer.h"
#include "converter/io/output_stream.h"
#include "converter/io/text_encoding.h"
#include "converter/line_converter.h"
#include "converter/progress.h"
#include "fuzz/check.h"
#include "fuzz/memory_file.h"

namespace kvt {

struct Conversion {
  Format format = Format::kReplace;
  TextEncoding encoding = TextEncoding::kShiftJis;  // the text's
  TextEncoding output = TextEncoding::kShiftJis;
  bool crlf = true;
};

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
  const bool utf8 = c.encoding == TextEncoding::kUtf8;
  UniqueFd in = memory_file(text);
  UniqueFd out_fd = memory_file("");
  UniqueFd console_fd = memory_file("");
  Console console(console_fd.get());
  ProgressCount progress(&console);
  LineReader lines(in.get(), utf8 ? TabColumns::kCharacters : TabColumns::kBytes,
                   utf8 ? Tabs::kExpanded : Tabs::kLeftIn);
  {
    OutputStream out(out_fd.get(), c.encoding, c.output, c.crlf);
    if (c.format == Format::kReplace) {
      ReplaceSink sink(&out);
      convert_lines(&lines, SIZE_MAX, words, &sink, out, nullptr, &progress, GluedWords::kLookedUp,
                    utf8);
    } else {
      std::unique_ptr<GlossWriter> writer =
          make_gloss_writer(c.format, &out, GlossContext{"text", c.encoding});
      FUZZ_CHECK(writer != nullptr, "a format has no writer");
      GlossSink sink(writer.get());
      convert_lines(&lines, SIZE_MAX, words, &sink, out, nullptr, &progress,
                    utf8 ? GluedWords::kLookedUp : GluedWords::kSplit, utf8);
      FUZZ_CHECK(writer->status().ok(), "a writer failed on a file in memory");
    }
    FUZZ_CHECK(out.flush(), "the output failed on a file in memory");
  }
  return contents(out_fd.get());
}

// Converts text as kvt does with the table of dictionary and index.
inline std::string convert_text(std::string_view text, std::string_view dictionary,
                                const LetterIndex& index, const Conversion& c) {
  std::unique_ptr<Recoder> recode;
  if (c.encoding == TextEncoding::kUtf8) recode = std::make_unique<Recoder>("CP932", "UTF-8");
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
