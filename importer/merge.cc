#include "importer/merge.h"

#include <array>
#include <unordered_set>

#include "common/dos_text.h"
#include "common/letter_index.h"

namespace kvt {

namespace {

// The letter (0 for A ... 25 for Z) of a section header line, or -1.
int header_letter(std::string_view line) {
  return line.size() == 2 && line[0] >= 'A' && line[0] <= 'Z' && line[1] == '=' ? line[0] - 'A'
                                                                                : -1;
}

}  // namespace

bool merge_dictionary(std::string_view existing, std::optional<size_t> indexed_end,
                      const std::vector<ImportEntry>& imported, std::string* out,
                      MergeCounts* counts, std::string* err) {
  *counts = MergeCounts();
  std::string_view text = existing.substr(0, text_length(existing));
  counts->bytes_dropped = existing.size() - text.size();

  // Slot 0 holds the lines before the first header, slot 1 + k the section of letter k.
  std::array<std::vector<std::string>, kLetters + 1> staying, moved;
  std::unordered_set<std::string> user_words;
  int section = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t start = pos;
    size_t lf = text.find('\n', pos);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    std::string line;
    for (char c : text.substr(start, pos - start)) {
      if (c != '\r' && c != '\n') line += c;
    }
    int letter = header_letter(line);
    if (letter >= 0) {
      if (letter + 1 <= section) {
        *err = "its header " + line + " is repeated or out of order";
        return false;
      }
      section = letter + 1;
      continue;
    }
    ++counts->user_lines;
    size_t colon = line.find(':');
    bool active = colon != std::string::npos && line[0] != '#';
    if (active) user_words.insert(line.substr(0, colon));
    int slot = active ? letter_slot(static_cast<unsigned char>(line[0])) : -1;
    if (slot >= 0 && indexed_end && start >= *indexed_end) {
      moved[slot + 1].push_back(std::move(line));
      ++counts->tail_moved;
    } else {
      staying[section].push_back(std::move(line));
    }
  }

  std::array<std::vector<const ImportEntry*>, kLetters> incoming;
  for (const ImportEntry& entry : imported) {
    int slot = letter_slot(static_cast<unsigned char>(entry.english[0]));
    if (slot < 0) continue;
    if (user_words.count(entry.english) != 0) {
      ++counts->user_has_word;
    } else {
      incoming[slot].push_back(&entry);
    }
  }

  out->clear();
  auto put = [out](std::string_view line) {
    out->append(line);
    out->append("\r\n");
  };
  for (const std::string& line : staying[0]) put(line);
  for (int letter = 0; letter < kLetters; ++letter) {
    put(std::string{static_cast<char>('A' + letter), '='});
    for (const std::string& line : staying[letter + 1]) put(line);
    for (const std::string& line : moved[letter + 1]) put(line);
    for (const ImportEntry* entry : incoming[letter]) {
      out->append(entry->english);
      out->push_back(':');
      put(entry->japanese);
      ++counts->added;
    }
  }
  return true;
}

}  // namespace kvt
