// The user's own word lists: one English word and its Japanese a line, read
// into entries that become the user's own lines of the dictionary.
//
// Two formats, told apart by the first line that holds a word (a tab makes
// it tab-separated, else a comma makes it comma-separated) unless named:
//   tab    word<TAB>japanese[<TAB>anything ...], extra columns ignored; the
//          list that kvt --unknown writes (word<TAB><TAB>count) is one
//   comma  word,japanese; a field may stand in double quotes ("" inside
//          stands for one), extra fields are ignored
// In both, lines whose first byte is '#' and blank lines are skipped, blanks
// around a field are dropped, and the word is lower-cased (A-Z only).
//
// The encoding is decided for the whole list unless named: a byte-order mark
// (UTF-8, UTF-16LE, UTF-16BE), else UTF-8 when the list is valid UTF-8
// throughout, else Shift-JIS (code page 932).
//
// A line with an empty Japanese field is one not filled in yet: it is
// counted. Every other line that cannot become an entry is refused with its
// line number and the reason, never dropped unseen.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "importer/entry_builder.h"

namespace kvt {

enum class ListFormat { kDetect, kTab, kComma };
enum class ListEncoding { kDetect, kUtf8, kUtf16Le, kUtf16Be, kShiftJis };

// The formats by their names on the command line: "tsv", "csv".
std::optional<ListFormat> list_format_named(std::string_view name);
// The encodings by their names: "utf-8", "utf-16le", "utf-16be", "shift-jis"
// (also "utf8", "sjis", "cp932"), any case.
std::optional<ListEncoding> list_encoding_named(std::string_view name);

// A line that cannot become an entry.
struct ListRefusal {
  size_t line = 0;     // its number, from 1
  std::string shown;   // its word field as written, shortened, in Shift-JIS for the summary
  std::string reason;  // "not a single word", "holds a colon", ...
  bool operator==(const ListRefusal&) const = default;
};

struct UserList {
  ListFormat format = ListFormat::kDetect;  // as read: detected or named
  ListEncoding encoding = ListEncoding::kDetect;
  std::vector<ImportEntry> entries;  // in line order; a word may come twice
  size_t not_filled_in = 0;          // lines with a word and an empty Japanese field
  std::vector<ListRefusal> refusals;
};

// Reads a list from its bytes, in the format and the encoding given
// (kDetect: decided from the bytes).
UserList read_user_list(std::string_view bytes, ListFormat format, ListEncoding encoding);

// Reads the list file at path; a failure to read it names the file.
Status read_user_list_file(const std::string& path, ListFormat format, ListEncoding encoding,
                           UserList* list);

}  // namespace kvt
