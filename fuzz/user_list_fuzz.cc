// The importer's readers of the user's word lists in every line format and
// encoding, read whole and in blocks, and the merge of their entries into a
// user's dictionary: any list, any old dictionary.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/dictionary.h"
#include "common/letter_index.h"
#include "fuzz/check.h"
#include "fuzz/user_list_checks.h"
#include "importer/merge.h"
#include "importer/user_list.h"

namespace kvt {
namespace {

constexpr ListFormat kFormats[] = {ListFormat::kDetect, ListFormat::kTab, ListFormat::kComma,
                                   ListFormat::kSlashes, ListFormat::kBullet};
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

// How many lines of a list in the given encoding hold a word: neither blank
// (blanks and tabs only, a CR at the end dropped) nor opening with '#'; a
// Ctrl-Z ends the list. Counted in the list's code units, so that no
// decoding is needed.
size_t lines_with_word(std::string_view bytes, ListEncoding encoding) {
  const bool utf16 = encoding == ListEncoding::kUtf16Le || encoding == ListEncoding::kUtf16Be;
  const std::string_view mark = encoding == ListEncoding::kUtf8      ? "\xEF\xBB\xBF"
                                : encoding == ListEncoding::kUtf16Le ? "\xFF\xFE"
                                : encoding == ListEncoding::kUtf16Be ? "\xFE\xFF"
                                                                     : "";
  if (!mark.empty() && bytes.starts_with(mark)) bytes.remove_prefix(mark.size());
  std::vector<unsigned> units;
  for (size_t i = 0; i < bytes.size();) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    if (!utf16) {
      units.push_back(a);
      i += 1;
    } else if (i + 1 < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i + 1]);
      units.push_back(encoding == ListEncoding::kUtf16Be ? a << 8 | b : b << 8 | a);
      i += 2;
    } else {
      units.push_back(0xFFFD);  // an odd last byte
      i += 1;
    }
  }
  units.erase(std::find(units.begin(), units.end(), 0x1A), units.end());
  size_t count = 0;
  for (size_t start = 0; start < units.size();) {
    size_t end = std::find(units.begin() + start, units.end(), '\n') - units.begin();
    const size_t next = end + 1;
    if (end > start && units[end - 1] == '\r') --end;
    const bool blank = std::all_of(units.begin() + start, units.begin() + end,
                                   [](unsigned u) { return u == ' ' || u == '\t'; });
    if (!blank && units[start] != '#') ++count;
    start = next;
  }
  return count;
}

void check_same(const UserList& a, const UserList& b) {
  auto entries = [](const UserList& l) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const ImportEntry& e : l.entries) out.emplace_back(e.english, e.japanese);
    return out;
  };
  auto kinds = [](const UserList& l) {
    std::vector<std::pair<std::string, size_t>> out;
    for (const RefusalKind& k : l.refused) out.emplace_back(k.reason, k.count);
    return out;
  };
  FUZZ_CHECK(a.format == b.format && a.encoding == b.encoding && entries(a) == entries(b) &&
                 a.not_filled_in == b.not_filled_in && a.later_senses == b.later_senses &&
                 a.refusals == b.refusals && kinds(a) == kinds(b),
             "a list read in blocks or in runs differs from the list read whole");
}

void check(const uint8_t* data, size_t size) {
  auto parts = split_parts(data, size, 2);
  const uint8_t choice = take_byte(&parts[0]);
  const uint8_t how = take_byte(&parts[0]);
  const UserList list = read_user_list(parts[0], kFormats[choice % 5], kEncodings[choice / 5 % 5]);
  if (list.encoding == ListEncoding::kDetect) {
    // Neither UTF-8 nor Shift-JIS: nothing is taken from it.
    FUZZ_CHECK(list.entries.empty() && list.refused.empty(), "a list of no encoding gives lines");
  } else {
    check_list(list, lines_with_word(parts[0], list.encoding));
  }
  check_same(list, read_user_list(parts[0], kFormats[choice % 5], kEncodings[choice / 5 % 5],
                                  1 + (how & 0x3F)));
  check_same(list, read_user_list(parts[0], kFormats[choice % 5], kEncodings[choice / 5 % 5],
                                  std::string_view::npos, 1 + (how >> 4)));

  const std::string_view existing = parts[1];
  std::vector<const ImportEntry*> listed;
  std::map<std::string, ImportEntry> by_word;
  for (const ImportEntry& e : list.entries) {
    listed.push_back(&e);
    by_word.emplace(e.english, ImportEntry{e.english, e.japanese + "x"});
  }
  std::vector<ImportEntry> imported;
  if (how & 0x80) {
    for (auto& [word, e] : by_word) imported.push_back(e);
  }
  const std::optional<uint64_t> indexed_end =
      (how & 0x40) ? std::optional<uint64_t>(build_index(existing)[kLetters] / 2) : std::nullopt;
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
