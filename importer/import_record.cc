#include "importer/import_record.h"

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

ImportRecord::ImportRecord(std::string_view raw) {
  DictScanner scanner(raw);
  DictLine line;
  while (scanner.next(&line)) {
    if (line.is_live_entry()) lines_.emplace(line.text);
  }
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
