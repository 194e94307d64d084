// The importer's readers of the user's word lists, and the merge of their
// entries into a user's dictionary: any list, any old dictionary.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/dictionary.h"
#include "common/letter_index.h"
#include "fuzz/check.h"
#include "importer/merge.h"
#include "importer/user_list.h"

namespace kvt {
namespace {

constexpr ListFormat kFormats[] = {ListFormat::kDetect, ListFormat::kTab, ListFormat::kComma};
constexpr ListEncoding kEncodings[] = {ListEncoding::kDetect, ListEncoding::kUtf8,
                                       ListEncoding::kUtf16Le, ListEncoding::kUtf16Be,
                                       ListEncoding::kShiftJis};

// The lines of a dictionary's text as its readers see them, sorted.
std::vector<std::string> lines_of(std::string_view raw) {
  std::vector<std::string> lines;
  DictScanner scanner(raw);
  for (DictLine line; scanner.next(&line);) lines.emplace_back(line.text);
  std::sort(lines.begin(), lines.end());
  return lines;
}

void check_list(const UserList& list) {
  for (const ImportEntry& e : list.entries) {
    FUZZ_CHECK(can_be_looked_up(e.english), "a listed word that no reader looks up");
    FUZZ_CHECK(e.japanese.find(':') == std::string::npos,
               "a listed entry's Japanese holds a colon");
    FUZZ_CHECK(first_non_sjis(e.japanese) == std::string_view::npos,
               "a listed entry is no Shift-JIS");
    FUZZ_CHECK(e.english.size() + 1 + e.japanese.size() <= kMaxEntryLine,
               "a listed entry longer than an entry line");
  }
  for (const ListRefusal& r : list.refusals) {
    FUZZ_CHECK(r.line >= 1 && !r.reason.empty(), "a refusal without its line or its reason");
  }
}

void check(const uint8_t* data, size_t size) {
  auto parts = split_parts(data, size, 2);
  const uint8_t choice = take_byte(&parts[0]);
  const UserList list =
      read_user_list(parts[0], kFormats[choice % 3], kEncodings[(choice / 3) % 5]);
  check_list(list);

  const std::string_view existing = parts[1];
  std::vector<const ImportEntry*> listed;
  std::map<std::string, ImportEntry> by_word;
  for (const ImportEntry& e : list.entries) {
    listed.push_back(&e);
    by_word.emplace(e.english, ImportEntry{e.english, e.japanese + "x"});
  }
  std::vector<ImportEntry> imported;
  if (choice & 0x80) {
    for (auto& [word, e] : by_word) imported.push_back(e);
  }
  const std::optional<uint64_t> indexed_end =
      (choice & 0x40) ? std::optional<uint64_t>(build_index(existing)[kLetters] / 2) : std::nullopt;
  MergeResult merged;
  std::string err;
  if (!merge_dictionary(existing, indexed_end, ImportRecord(), listed, imported, &merged, &err)) {
    FUZZ_CHECK(!err.empty(), "a refused merge without a reason");
    return;
  }
  // No line of the user's is lost.
  const std::vector<std::string> before = lines_of(existing), after = lines_of(merged.dictionary);
  FUZZ_CHECK(std::includes(after.begin(), after.end(), before.begin(), before.end()),
             "the merge lost a line of the old dictionary");
  for (size_t i = 0; i < listed.size(); ++i) {
    if (!merged.listed_written[i]) continue;
    const std::string line = listed[i]->english + ":" + listed[i]->japanese;
    FUZZ_CHECK(std::binary_search(after.begin(), after.end(), line), "a listed entry is missing");
  }
  // The same import again changes nothing.
  MergeResult again;
  FUZZ_CHECK(merge_dictionary(merged.dictionary, std::nullopt, ImportRecord(), listed, imported,
                              &again, &err),
             "the merge refuses its own dictionary");
  FUZZ_CHECK(again.dictionary == merged.dictionary, "a second merge changes the dictionary");
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}
