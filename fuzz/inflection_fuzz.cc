// The inflections: any exception list of any part of speech, the regular
// forms of its words, and the entries the forms of a few words become.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/testing.h"
#include "fuzz/check.h"
#include "fuzz/dos_lines.h"
#include "fuzz/entry_line.h"
#include "importer/entry_builder.h"
#include "importer/entry_word.h"
#include "importer/inflection.h"

namespace kvt {
namespace {

constexpr WordClasses kListClasses[] = {kVerb, kNoun, kAdjective, 0};
// How many words of the list are given a rendering of their own.
constexpr size_t kWordsRendered = 8;

bool read_list(const std::string& path, std::string_view text, WordClasses classes,
               std::vector<IrregularForm>* forms, std::string* err) {
  write_bytes(path, text);
  return read_exception_list(path, classes, forms, err);
}

bool same_forms(const std::vector<IrregularForm>& a, const std::vector<IrregularForm>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.form == y.form && x.bases == y.bases && x.classes == y.classes;
  });
}

void check_regular_forms(std::string_view base) {
  for (WordClasses classes = 0; classes <= kAnyClass; ++classes) {
    const std::vector<std::string> forms = regular_forms(base, classes);
    FUZZ_CHECK(classes != 0 || forms.empty(), "forms of no class");
    for (size_t i = 0; i < forms.size(); ++i) {
      FUZZ_CHECK(is_entry_word(forms[i]), "a regular form that is no entry word");
      FUZZ_CHECK(forms[i] != base, "a word among its own forms");
      FUZZ_CHECK(std::find(forms.begin(), forms.begin() + i, forms[i]) == forms.begin() + i,
                 "a regular form twice");
    }
  }
}

// The entries of the list's first bases, rendered as nouns, and of their forms.
void check_entries_of(const std::vector<IrregularForm>& forms) {
  std::unordered_map<std::string, GapFill> fills;
  for (const IrregularForm& f : forms) {
    if (fills.size() == kWordsRendered) break;
    fills.emplace(f.bases.front(), GapFill{"本", kAnyClass});
  }
  EntryBuilder builder;
  builder.add_gap_fills(fills);
  builder.add_function_words();
  const std::vector<ImportEntry> before = builder.entries();
  builder.add_forms(forms);
  const std::vector<ImportEntry> after = builder.entries();
  check_entries(after);
  for (const ImportEntry& e : before) {
    auto it = std::lower_bound(after.begin(), after.end(), e,
                               [](const auto& a, const auto& b) { return a.english < b.english; });
    FUZZ_CHECK(it != after.end() && it->english == e.english && it->japanese == e.japanese,
               "a form replaced an entry of the sources");
  }
}

void check(const uint8_t* data, size_t size) {
  static const ScratchDir dir;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const WordClasses classes = kListClasses[take_byte(&text) % 4];
  const std::string path = dir.file("verb.exc");

  std::vector<IrregularForm> forms;
  std::string err;
  if (!read_list(path, text, classes, &forms, &err)) {
    FUZZ_CHECK(err.starts_with(path + ":"), "a refused list without its name");
    return;
  }
  for (const IrregularForm& f : forms) {
    FUZZ_CHECK(is_entry_word(f.form) && f.classes == classes, "a form that is no entry word");
    FUZZ_CHECK(!f.bases.empty(), "a form without a base");
    for (const std::string& base : f.bases) {
      FUZZ_CHECK(is_entry_word(base) && base != f.form, "a base that is no entry word");
    }
    check_regular_forms(f.form);
  }
  std::vector<IrregularForm> dos;
  FUZZ_CHECK(read_list(path, dos_lines(text), classes, &dos, &err) && same_forms(dos, forms),
             "CR LF line ends change the list");
  check_entries_of(forms);
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}
