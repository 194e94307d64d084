// The dictionary file KVT.DIC and the rules every reader of it follows.
//
// The dictionary is Shift-JIS text in DOS form: 26 section headers "A=" to
// "Z=" in order, each followed by the entries of its letter. An entry is the
// English word in lower case, a colon and the Japanese part. A line without a
// colon is no entry; a line whose first byte has been overwritten with '#'
// is a retired entry. Lines behind the end that the index records form the
// tail, where the viewer appends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvt {

constexpr std::string_view kDictionaryName = "KVT.DIC";
constexpr std::string_view kIndexName = "KVT.IDX";

// "辞書File not open!!\n": the dictionary cannot be opened.
constexpr std::string_view kDictNotOpen =
    "\x8e\xab\x8f\x91"
    "File not open!!\n";

// The longest entry line, line end not counted, that the viewer can read
// back; every program that writes entries keeps to it.
constexpr size_t kMaxEntryLine = 80;

// The value of the environment variable KVT, empty when it is not set.
std::string kvt_prefix();
// KVT's value followed directly (no separator) by the file name.
std::string dictionary_path();
std::string index_path();

// Lower-cases A-Z; every other byte stays.
void lower_ascii(std::string* word);

// One line of the dictionary as a reader sees it.
struct DictLine {
  size_t start = 0;           // physical offset of its first byte
  size_t end = 0;             // physical offset just behind its LF, or the end of the text
  bool is_entry = false;      // it holds a colon
  std::string_view english;   // the bytes before the first colon, CRs dropped
  std::string_view japanese;  // the bytes behind it, CRs and later colons dropped
};

// Walks the lines of a dictionary's bytes from a physical offset up to the end
// of its text (the first Ctrl-Z, or the end of the bytes). A last line without
// a line end is delivered too.
class DictScanner {
 public:
  // raw must outlive the scanner. An offset at or behind the end of the text
  // delivers nothing.
  DictScanner(std::string_view raw, size_t from);
  // Fills *line with the next line; returns false at the end of the text. The
  // views are valid until the next call.
  bool next(DictLine* line);

 private:
  std::string_view text_;
  size_t pos_;
  std::string english_;
  std::string japanese_;
};

}  // namespace kvt
