// EDICT read backwards: any EDICT bytes (EUC-JP, as the file is), with any
// frequency data and any WordNet index beside it, and the entries its
// gap-fills become.
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/sjis.h"
#include "fuzz/check.h"
#include "fuzz/dos_lines.h"
#include "fuzz/entry_line.h"
#include "importer/edict_inversion.h"
#include "importer/entry_builder.h"
#include "importer/entry_word.h"
#include "importer/phrases.h"

namespace kvt {
namespace {

constexpr std::string_view kParts[] = {"noun", "verb", "adj", "adv"};

bool same_fills(const std::unordered_map<std::string, GapFill>& a,
                const std::unordered_map<std::string, GapFill>& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [word, fill] : a) {
    auto it = b.find(word);
    if (it == b.end() || it->second.japanese != fill.japanese ||
        it->second.classes != fill.classes) {
      return false;
    }
  }
  return true;
}

void check(const uint8_t* data, size_t size) {
  auto parts = split_parts(data, size, 3);
  const uint8_t choice = take_byte(&parts[0]);
  WordFrequency frequency;
  frequency.add_lines(parts[1]);
  EnglishLexicon lexicon;
  lexicon.add_wordnet_index(kParts[choice % 4], parts[2]);

  static const Recoder from_euc("EUC-JP", "UTF-8");
  const std::string text = from_euc.convert(parts[0], "?");
  const auto fills = invert_edict(text, frequency, lexicon);
  for (const auto& [word, fill] : fills) {
    FUZZ_CHECK(is_entry_word(word) || is_importable_phrase(word),
               "a gap-fill for no entry word and no phrase");
    FUZZ_CHECK((fill.classes & ~kAnyClass) == 0, "a gap-fill of no inflecting class");
  }
  // The reader drops the CR of a DOS line end.
  if (text.find('\r') == std::string::npos) {
    FUZZ_CHECK(same_fills(invert_edict(dos_lines(text), frequency, lexicon), fills),
               "CR LF line ends change the gap-fills");
  }

  EntryBuilder builder;
  builder.add_gap_fills(fills);
  if (choice & 0x80) {
    builder.add_lexicon_classes(lexicon);
    builder.add_forms({});
  }
  check_entries(builder.entries());
  FUZZ_CHECK(builder.counts().gap_fills <= fills.size(), "more gap-fills entered than found");
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}
