#include "importer/merge.h"

#include <array>
#include <unordered_set>

#include "common/dos_text.h"
#include "common/letter_index.h"

namespace kvt {

bool merge_dictionary(std::string_view existing, std::optional<size_t> indexed_end,
                      const std::vector<ImportEntry>& imported, std::string* out,
                      MergeCounts* counts, std::string* err) {
  *counts = MergeCounts();
  std::string_view text = existing.substr(0, text_length(existing));
  counts->bytes_dropped = existing.size() - text.size();

  // Slot 0 holds the lines before the first header, slot 1 + k the section of letter k.
  std::array<std::vector<std::string>, kLetters + 1> staying, moved;
  // Each section opens with its header line as the user wrote it: the index
  // builder takes any line that ends in a capital and '=' for one.
  std::array<std::string, kLetters> headers;
  for (int letter = 0; letter < kLetters; ++letter) headers[letter] = {char('A' + letter), '='};
  // The user's words that a reader finds: in their own section or in the tail.
  std::unordered_set<std::string> user_words;
  int section = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t start = pos;
    size_t lf = text.find('\n', pos);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    std::string line;
    append_without_cr(text.substr(start, lf == std::string_view::npos ? pos - start : lf - start),
                      &line);
    int letter = header_letter(line);
    if (letter >= 0) {
      if (letter + 1 <= section) {
        *err = "the line \"" + line + "\" reads as a header of " + char('A' + letter) +
               ", which is repeated or out of order there";
        return false;
      }
      headers[letter] = line;
      section = letter + 1;
      continue;
    }
    ++counts->user_lines;
    size_t colon = line.find(':');
    bool active = colon != std::string::npos && line[0] != '#';
    int slot = active ? letter_slot(static_cast<unsigned char>(line[0])) : -1;
    bool in_tail = indexed_end && start >= *indexed_end;
    if (slot >= 0 && (in_tail || slot + 1 == section)) user_words.insert(line.substr(0, colon));
    if (slot >= 0 && in_tail) {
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
    put(headers[letter]);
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
