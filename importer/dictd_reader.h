// A dictd database: the .index file of headwords and the .dict (or gzip'd
// .dict.dz) file that holds the entry bodies.
//
// Each index line is "headword TAB offset TAB length", offset and length in
// dictd's base-64 digits (A-Z a-z 0-9 + /, most significant first) counting
// bytes of the uncompressed .dict. Further tab-separated fields are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvt {

// Decodes one dictd base-64 number. Returns false when digits is empty, holds
// a character that is no dictd digit, or the value does not fit in 64 bits.
bool decode_dictd_number(std::string_view digits, uint64_t* value);

struct DictdEntry {
  std::string headword;  // as the index spells it (UTF-8 for FreeDict data)
  uint64_t offset = 0;
  uint64_t length = 0;
};

class DictdDatabase {
 public:
  // Reads index_path and the body file beside it: the index path with its
  // ".index" ending replaced by ".dict.dz", else by ".dict". The body file is
  // read whole; gzip data is inflated with zlib, other data is taken as it
  // stands. On failure returns false and sets *err to a message that names
  // the file and, for a malformed index, the line.
  bool open(const std::string& index_path, std::string* err);

  const std::string& index_path() const { return index_path_; }
  // The entries in index order, every one within the body's bytes.
  const std::vector<DictdEntry>& entries() const { return entries_; }
  // The body bytes of an entry of this database.
  std::string_view body(const DictdEntry& entry) const;

 private:
  std::string index_path_;
  std::string body_path_;
  std::string bodies_;
  std::vector<DictdEntry> entries_;
};

// True for the headwords of dictd's own records about the database
// ("00databaseinfo", "00-database-url" and the like), which are no words.
bool is_dictd_meta_headword(std::string_view headword);

}  // namespace kvt
