#include "importer/dictd_reader.h"

#include <sys/stat.h>

#include "common/dos_text.h"
#include "importer/gzip_file.h"
#include "importer/text_lines.h"

namespace kvt {

namespace {

constexpr std::string_view kIndexEnding = ".index";

int dictd_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string_view> split_tabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

bool decode_dictd_number(std::string_view digits, uint64_t* value) {
  if (digits.empty()) return false;
  uint64_t v = 0;
  for (char c : digits) {
    int d = dictd_digit(c);
    if (d < 0 || v > (UINT64_MAX >> 6)) return false;
    v = (v << 6) | static_cast<uint64_t>(d);
  }
  *value = v;
  return true;
}

bool is_dictd_meta_headword(std::string_view headword) {
  return headword.starts_with("00database") || headword.starts_with("00-database");
}

bool DictdDatabase::open(const std::string& index_path, std::string* err) {
  index_path_ = index_path;
  entries_.clear();
  if (!std::string_view(index_path).ends_with(kIndexEnding)) {
    *err = index_path + ": not a dictd index (its name must end in .index)";
    return false;
  }
  std::string index_text;
  if (!read_file(index_path, &index_text, err)) {
    *err = index_path + ": " + *err;
    return false;
  }
  std::string stem = index_path.substr(0, index_path.size() - kIndexEnding.size());
  body_path_ = stem + ".dict.dz";
  if (!file_exists(body_path_)) body_path_ = stem + ".dict";
  if (!file_exists(body_path_)) {
    *err = index_path + ": neither " + stem + ".dict.dz nor " + stem + ".dict exists";
    return false;
  }
  if (!read_maybe_gzip(body_path_, &bodies_, err)) return false;

  std::string_view rest(index_text);
  size_t line_number = 0;
  std::string_view line;
  while (take_line(&rest, &line)) {
    ++line_number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    std::vector<std::string_view> fields = split_tabs(line);
    DictdEntry entry;
    auto where = [&] { return index_path + ":" + std::to_string(line_number) + ": "; };
    if (fields.size() < 3 || fields[0].empty()) {
      *err = where() + "not \"headword TAB offset TAB length\"";
      return false;
    }
    if (!decode_dictd_number(fields[1], &entry.offset) ||
        !decode_dictd_number(fields[2], &entry.length)) {
      *err = where() + "offset or length is not a dictd number";
      return false;
    }
    if (entry.offset > bodies_.size() || entry.length > bodies_.size() - entry.offset) {
      *err = where() + "entry lies beyond the end of " + body_path_;
      return false;
    }
    entry.headword = std::string(fields[0]);
    entries_.push_back(std::move(entry));
  }
  return true;
}

std::string_view DictdDatabase::body(const DictdEntry& entry) const {
  return std::string_view(bodies_).substr(entry.offset, entry.length);
}

}  // namespace kvt
