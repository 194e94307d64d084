// The words the reader knows: KVT.KNW beside the dictionary, which the user
// may edit (one English word a line, lower case; lines that begin with '#'
// are comments), and the commonest words of the rank file KVT.RNK that
// kvtimport writes there (one word a line, the commonest first). A known word
// covers its inflected forms: a token counts as known when it, or one of its
// base forms (base_forms), is among the words.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/status.h"

namespace kvt {

constexpr std::string_view kKnownWordsName = "KVT.KNW";
constexpr std::string_view kRankName = "KVT.RNK";

// KVT's value followed directly by the file name, as for the dictionary.
std::string known_words_path();
std::string rank_path();

class KnownWordList {
 public:
  // Adds the words of a list's text: every line that is not blank and does
  // not begin with '#', its blanks and CR cut off, lower-cased. Returns how
  // many lines it took (at most most of them; a rank file's first lines).
  size_t add_lines(std::string_view text, size_t most = SIZE_MAX);
  // Reads the list at path into this, as add_lines(). A file that does not
  // exist adds nothing and sets *exists false (exists may be null); anything
  // but a regular file is refused. Failures name path.
  Status add_file(const std::string& path, size_t most = SIZE_MAX, bool* exists = nullptr);

  // Whether word (any case) or one of its base forms is among the words.
  // A word with a blank in it (a phrase) counts only when it stands in the
  // list as it is.
  bool knows(std::string_view word) const;
  // Whether word, lower-cased, stands in the list as it is.
  bool lists(std::string_view word) const;
  size_t size() const { return words_.size(); }
  bool empty() const { return words_.empty(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> words_;
};

// The list's text with word (lower-cased) added as a line at its end when
// add, or with every line that holds word, or one of its base forms, taken
// out; every other line, comments too, stays as it stands. A list that ends
// without a line end gets one before the new line.
std::string toggled_list(std::string_view text, std::string_view word, bool add);

// The viewer's mark: under the dictionary's exclusive lock (dictionary_file.h)
// reads the list at path again, so that a line another viewer wrote is kept,
// then adds word when the list does not know it, else takes it (and its base
// forms) out, and replaces the file as a whole and durably. *known tells
// whether the list knows the word afterwards. dic is the dictionary's path.
Status toggle_known(const std::string& dic, const std::string& path, std::string_view word,
                    bool* known);

}  // namespace kvt
