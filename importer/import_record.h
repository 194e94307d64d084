// The record of an import: the entry lines that kvtimport wrote into the
// dictionary, kept in a file beside it (the dictionary's path + ".imported";
// Shift-JIS, CR LF, one line each behind a comment line).
//
// A later import drops every line of the old dictionary that is byte for
// byte one of the recorded lines, since it is the importer's own, and keeps
// every other line as the user's: a line the user wrote, or one of the
// importer's that the user changed or retired, matches no recorded line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "importer/entry_builder.h"

namespace kvt {

// The record file that belongs to the dictionary at dictionary_path.
std::string record_path(std::string_view dictionary_path);

// What makes a record file's bytes unfit to use, "" when they are whole: a
// record holds comment lines ('#' first) and the entry lines of an import,
// each with its line end; a last line that lacks its line end was cut, and
// any other line (or a Ctrl-Z) is no part of a record.
std::string record_damage(std::string_view raw);

class ImportRecord {
 public:
  // No record: every line is the user's.
  ImportRecord() = default;
  // The record read from a record file's bytes. Only its live entry lines
  // count, so its comment, or a retired line, never matches a dictionary line.
  explicit ImportRecord(std::string_view raw);

  // Whether line (without its line end, CRs dropped) is one that the import wrote.
  bool holds(std::string_view line) const { return lines_.find(line) != lines_.end(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> lines_;
};

// The entries of the earlier import that still stand in the dictionary
// existing as it wrote them (record holds their lines): sorted by English
// part, the first line of a word taken. An import that reads no database
// writes them again, so that they stay the import's.
std::vector<ImportEntry> standing_entries(std::string_view existing, const ImportRecord& record);

// The bytes of the record file for the entries an import wrote.
std::string format_record(const std::vector<const ImportEntry*>& written);

}  // namespace kvt
