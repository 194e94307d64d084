#include "importer/import_record.h"

#include <algorithm>

#include "common/dictionary.h"

namespace kvt {

namespace {

constexpr std::string_view kComment =
    "# The lines kvtimport wrote into the dictionary beside; the next import replaces those "
    "unchanged\r\n";

}  // namespace

std::string record_path(std::string_view dictionary_path) {
  return std::string(dictionary_path) + ".imported";
}

std::string record_damage(std::string_view raw) {
  DictScanner scanner(raw);
  DictLine line;
  size_t number = 0;
  while (scanner.next(&line)) {
    ++number;
    if (!line.has_line_end) return "its last line is cut";
    if (!line.is_live_entry() && !line.is_live_phrase() && !line.is_sense_line() &&
        !line.text.starts_with('#')) {
      return "line " + std::to_string(number) + " is no entry line";
    }
    if (line.end == raw.size()) return "";
  }
  // The scanner stops at a Ctrl-Z.
  return number == 0 && raw.empty() ? ""
                                    : "line " + std::to_string(number + 1) + " is no entry line";
}

ImportRecord::ImportRecord(std::string_view raw) {
  DictScanner scanner(raw);
  DictLine line;
  while (scanner.next(&line)) {
    if (line.is_live_entry() || line.is_live_phrase() || line.is_sense_line())
      lines_.emplace(line.text);
  }
}

std::vector<ImportEntry> standing_entries(std::string_view existing, const ImportRecord& record) {
  std::vector<ImportEntry> entries;
  DictScanner scanner(existing);
  DictLine line;
  while (scanner.next(&line)) {
    if (!record.holds(line.text)) continue;
    // A live entry, written back byte for byte: its English part up to the first colon, the rest.
    const size_t colon = line.text.find(':');
    entries.push_back(
        {std::string(line.text.substr(0, colon)), std::string(line.text.substr(colon + 1))});
  }
  auto by_word = [](const ImportEntry& a, const ImportEntry& b) { return a.english < b.english; };
  std::stable_sort(entries.begin(), entries.end(), by_word);
  auto same_word = [](const ImportEntry& a, const ImportEntry& b) {
    return a.english == b.english;
  };
  entries.erase(std::unique(entries.begin(), entries.end(), same_word), entries.end());
  return entries;
}

std::string format_record(const std::vector<const ImportEntry*>& written) {
  std::string out(kComment);
  for (const ImportEntry* entry : written) {
    out += entry->english;
    out += ':';
    out += entry->japanese;
    out += "\r\n";
  }
  return out;
}

}  // namespace kvt
