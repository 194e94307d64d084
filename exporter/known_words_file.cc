#include "exporter/known_words_file.h"

#include <fcntl.h>

#include <cerrno>
#include <string_view>

#include "common/dictionary.h"
#include "common/dos_text.h"
#include "common/regular_file.h"

namespace kvt {

std::string known_words_path() { return kvt_prefix() + "KVT.KNW"; }

Status read_known_words(const std::string& path, std::unordered_set<std::string>* out) {
  out->clear();
  UniqueFd fd;
  Status s = open_regular(path, O_RDONLY, &fd);
  if (!s.ok()) return errno == ENOENT ? Status() : s;
  std::string bytes;
  std::string err;
  if (!read_all(fd.get(), &bytes, &err)) return Status::error("cannot read", path, err);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    std::string word(line);
    lower_ascii(&word);
    out->insert(std::move(word));
  }
  return Status();
}

}  // namespace kvt
