#include "converter/reading/known_choice.h"

#include <cerrno>
#include <cstring>

namespace kvt {

namespace {

Status missing(const std::string& path) {
  return Status::error("cannot open", path, std::strerror(ENOENT));
}

// Reads the list at path; a missing one is a failure only when must_exist.
Status add_list(const std::string& path, bool must_exist, KnownWordList* known, bool* exists) {
  const Status s = known->add_file(path, SIZE_MAX, exists);
  if (s.ok() && !*exists && must_exist) return missing(path);
  return s;
}

}  // namespace

Status load_known_words(Format format, const KnownChoice& choice, KnownWordList* known, bool* used,
                        std::string* hint) {
  *used = false;
  if (choice.level == size_t{0}) return Status();
  if (format == Format::kReplace && !choice.list && !choice.level) return Status();
  bool exists = false;
  if (choice.list != kNoKnownList) {
    const bool named = choice.list.has_value();
    const Status s = add_list(named ? *choice.list : known_words_path(), named, known, &exists);
    if (!s.ok()) {
      *hint = named ? "name a list of known words, or --known=none" : "";
      return s;
    }
    *used = exists;
  }
  if (choice.level) {
    const Status s = known->add_file(rank_path(), *choice.level, &exists);
    if (s.ok() && !exists) {
      *hint = "kvtimport writes the rank file beside the dictionary";
      return missing(rank_path());
    }
    if (!s.ok()) return s;
    *used = true;
  }
  return Status();
}

}  // namespace kvt
