#include "importer/merge.h"

#include "common/dictionary.h"
#include "common/dos_text.h"

namespace kvt {
namespace {

// How many words ahead a pass over the words asks for their slots of the
// set of the user's words.
constexpr size_t kAhead = 16;

}  // namespace

size_t MergeCounts::moved() const {
  size_t n = 0;
  for (int letter = 0; letter < kLetters; ++letter) {
    n += moved_from_tail[letter] + moved_from_other_section[letter] +
         moved_from_before_headers[letter];
  }
  return n;
}

bool classify_lines(std::string_view existing, std::optional<uint64_t> indexed_end,
                    const ImportRecord& earlier, ClassifiedLines* lines, MergeCounts* counts,
                    std::string* err) {
  lines->size = existing.size();
  // The Ctrl-Z that may end the text is no byte dropped; only those behind it are.
  const size_t text_end = text_length(existing);
  counts->bytes_dropped = text_end < existing.size() ? existing.size() - text_end - 1 : 0;
  // Behind the first Ctrl-Z no program reads; lines the user wrote there are
  // not dropped without a word, and the import is refused.
  const std::string_view behind = existing.substr(text_end);
  if (behind.find_first_not_of("\x1a\r\n") != std::string_view::npos) {
    *err = std::to_string(behind.size() - 1) + " bytes stand behind the Ctrl-Z at offset " +
           std::to_string(text_end) +
           ", where no program reads them; remove the Ctrl-Z (or the bytes behind it)";
    return false;
  }
  auto keep = [&existing, lines](std::string_view piece) -> std::string_view {
    const bool inside =
        piece.data() >= existing.data() && piece.data() < existing.data() + existing.size();
    return inside ? piece : lines->owned.emplace_back(piece);
  };
  int section = 0;
  size_t line_number = 0;
  size_t section_line = 0;  // the line of the header that opened the current section
  DictScanner scanner(existing);
  DictLine line;
  while (scanner.next(&line)) {
    ++line_number;
    // A last line without a line end gets one here, and then opens a section.
    const int header = line.has_line_end ? line.header : header_letter(line.text);
    if (header >= 0) {
      if (header + 1 <= section) {
        *err = "line " + std::to_string(line_number) + ", \"" + std::string(line.text) +
               "\", reads as the header of " + char('A' + header) +
               "=, which is repeated or out of order there";
        // The header that put it out of order may be a line that is no plain
        // header, which is what the user has to change.
        const std::string& opened = lines->headers[section - 1];
        if (opened.size() != 2) {
          *err += " (line " + std::to_string(section_line) + ", \"" + opened +
                  "\", reads as the header of " + char('A' + section - 1) + "=)";
        }
        return false;
      }
      section_line = line_number;
      // The index builder takes any line that ends in a capital and '=' for a header.
      lines->headers[header] = line.text;
      lines->had_header[header] = true;
      section = header + 1;
      continue;
    }
    if (earlier.holds(line.text)) {
      ++counts->earlier_import;
      continue;
    }
    ++counts->user_lines;
    const int letter = line.is_live_entry() || line.is_live_phrase()
                           ? letter_slot(static_cast<unsigned char>(line.english[0]))
                           : -1;
    if (letter >= 0) lines->user_words.insert(keep(line.english));
    if (letter < 0 || letter + 1 == section) {
      lines->staying[section].push_back(keep(line.text));
      continue;
    }
    // Those the viewer appended (the tail) come first, as they are the newest.
    if (indexed_end && line.start >= *indexed_end) {
      ++counts->moved_from_tail[letter];
      lines->moved_tail[letter].push_back(keep(line.text));
      continue;
    }
    if (section == 0) {
      ++counts->moved_from_before_headers[letter];
    } else {
      ++counts->moved_from_other_section[letter];
    }
    lines->moved[letter].push_back(keep(line.text));
  }
  if (line_number > 0) {
    for (int letter = 0; letter < kLetters; ++letter) {
      if (!lines->had_header[letter]) counts->headers_added += char('A' + letter);
    }
  }
  return true;
}

void assemble(ClassifiedLines* lines, const std::vector<const ImportEntry*>& listed,
              const std::vector<ImportEntry>& imported, MergeResult* out) {
  MergeCounts& counts = out->counts;
  std::array<std::vector<const ImportEntry*>, kLetters> from_lists;
  lines->user_words.reserve(lines->user_words.size() + listed.size());
  for (size_t k = 0; k < listed.size(); ++k) {
    if (k + kAhead < listed.size()) lines->user_words.prefetch(listed[k + kAhead]->english);
    const ImportEntry* entry = listed[k];
    const int letter = letter_slot(static_cast<unsigned char>(entry->english[0]));
    const bool taken = letter >= 0 && lines->user_words.insert(entry->english);
    out->listed_written.push_back(taken);
    if (taken) from_lists[letter].push_back(entry);
  }
  std::array<std::vector<const ImportEntry*>, kLetters> incoming;
  for (size_t k = 0; k < imported.size(); ++k) {
    if (k + kAhead < imported.size()) lines->user_words.prefetch(imported[k + kAhead].english);
    const ImportEntry& entry = imported[k];
    const int letter = letter_slot(static_cast<unsigned char>(entry.english[0]));
    if (letter < 0) continue;
    if (lines->user_words.contains(entry.english)) {
      ++counts.user_has_word;
    } else {
      incoming[letter].push_back(&entry);
    }
  }

  std::string& dic = out->dictionary;
  dic.clear();
  // Made to measure: a dictionary of millions of entries would otherwise
  // pass through copies of twice its size as it grows.
  size_t size = lines->size + 4 * kLetters;
  auto measure = [&size](const std::array<std::vector<const ImportEntry*>, kLetters>& entries) {
    for (const auto& letter : entries) {
      for (const ImportEntry* e : letter) size += e->english.size() + e->japanese.size() + 3;
    }
  };
  measure(from_lists);
  measure(incoming);
  dic.reserve(size);
  auto put = [&dic](std::string_view text) {
    dic.append(text);
    dic.append("\r\n");
  };
  auto put_entry = [&dic, &put](const ImportEntry& entry) {
    dic.append(entry.english);
    dic.push_back(':');
    put(entry.japanese);
  };
  for (std::string_view text : lines->staying[0]) put(text);
  for (int letter = 0; letter < kLetters; ++letter) {
    put(lines->had_header[letter] ? lines->headers[letter] : std::string{char('A' + letter), '='});
    for (std::string_view text : lines->staying[letter + 1]) put(text);
    for (std::string_view text : lines->moved_tail[letter]) put(text);
    for (std::string_view text : lines->moved[letter]) put(text);
    for (const ImportEntry* entry : from_lists[letter]) put_entry(*entry);
    for (const ImportEntry* entry : incoming[letter]) {
      put_entry(*entry);
      out->written.push_back(entry);
    }
  }
  counts.added = out->written.size();
}

bool merge_dictionary(std::string_view existing, std::optional<uint64_t> indexed_end,
                      const ImportRecord& earlier, const std::vector<const ImportEntry*>& listed,
                      const std::vector<ImportEntry>& imported, MergeResult* out,
                      std::string* err) {
  out->counts = MergeCounts();
  out->written.clear();
  out->listed_written.clear();
  ClassifiedLines lines;
  if (!classify_lines(existing, indexed_end, earlier, &lines, &out->counts, err)) return false;
  assemble(&lines, listed, imported, out);
  return true;
}

}  // namespace kvt
