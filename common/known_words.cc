#include "common/known_words.h"

#include <fcntl.h>

#include <cerrno>
#include <memory>

#include "common/atomic_file.h"
#include "common/base_forms.h"
#include "common/dictionary.h"
#include "common/dictionary_file.h"
#include "common/regular_file.h"
#include "common/unique_fd.h"

namespace kvt {

namespace {

// A line of a list without its blanks and CR around it.
std::string_view trimmed(std::string_view line) {
  const size_t begin = line.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  const size_t end = line.find_last_not_of(" \t\r");
  return line.substr(begin, end - begin + 1);
}

// Calls take(word) for each word line of text, up to most of them.
template <typename Take>
size_t each_word(std::string_view text, size_t most, Take take) {
  size_t taken = 0;
  while (!text.empty() && taken < most) {
    const size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line[0] == '#') continue;
    take(line);
    ++taken;
  }
  return taken;
}

std::string lowered(std::string_view word) {
  std::string lower(word);
  lower_ascii(&lower);
  return lower;
}

// Reads the list at path into *text; a missing file leaves it empty.
Status read_list(const std::string& path, std::string* text, bool* exists) {
  *exists = false;
  UniqueFd fd;
  const Status opened = open_regular(path, O_RDONLY, &fd);
  if (!opened.ok()) return errno == ENOENT ? Status() : opened;
  *exists = true;
  return read_whole(fd.get(), path, text);
}

}  // namespace

std::string known_words_path() { return kvt_prefix() + std::string(kKnownWordsName); }
std::string rank_path() { return kvt_prefix() + std::string(kRankName); }

size_t KnownWordList::add_lines(std::string_view text, size_t most) {
  return each_word(text, most, [&](std::string_view word) { words_.insert(lowered(word)); });
}

Status KnownWordList::add_file(const std::string& path, size_t most, bool* exists) {
  std::string text;
  bool found = false;
  const Status read = read_list(path, &text, &found);
  if (exists) *exists = found;
  if (read.ok()) add_lines(text, most);
  return read;
}

bool KnownWordList::lists(std::string_view word) const {
  return words_.find(lowered(word)) != words_.end();
}

bool KnownWordList::knows(std::string_view word) const {
  const std::string lower = lowered(word);
  if (words_.find(lower) != words_.end()) return true;
  if (lower.find(' ') != std::string::npos) return false;
  for (const std::string& base : base_forms(lower)) {
    if (words_.find(base) != words_.end()) return true;
  }
  return false;
}

std::string toggled_list(std::string_view text, std::string_view word, bool add) {
  const std::string lower = lowered(word);
  if (add) {
    std::string out(text);
    if (!out.empty() && !out.ends_with('\n')) out += '\n';
    return out + lower + '\n';
  }
  KnownWordList gone;
  gone.add_lines(lower);
  for (const std::string& base : base_forms(lower)) gone.add_lines(base);
  std::string out;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end == std::string_view::npos ? end : end + 1);
    text.remove_prefix(line.size());
    const std::string_view bare = trimmed(line.substr(0, line.find('\n')));
    if (!bare.empty() && bare[0] != '#' && gone.lists(bare)) continue;
    out += line;
  }
  return out;
}

Status toggle_known(const std::string& dic, const std::string& path, std::string_view word,
                    bool* known) {
  LockedDictionary locked;
  Status s = lock_at(dic, O_RDONLY, LockMode::kExclusive, &locked);
  if (!s.ok()) return s;
  std::string text;
  bool exists = false;
  s = read_list(path, &text, &exists);
  if (!s.ok()) return s;
  KnownWordList list;
  list.add_lines(text);
  *known = !list.knows(word);
  const std::string changed = toggled_list(text, word, *known);
  std::unique_ptr<AtomicFile> file;
  s = AtomicFile::create(path, &file);
  if (!s.ok()) return s;
  if (!write_all(file->fd(), changed.data(), changed.size())) {
    return Status::from_errno("cannot write", path);
  }
  s = file->commit(AtomicFile::Sync::kDurable);
  if (!s.ok()) return s;
  // A base form that stays in the list (another line of it) still covers the word.
  KnownWordList after;
  after.add_lines(changed);
  *known = after.knows(word);
  return Status();
}

}  // namespace kvt
