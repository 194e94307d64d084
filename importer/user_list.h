// The user's own dictionaries: word lists and dictionaries in the formats
// that dictionary tools export, read into entries that become the user's own
// lines of the dictionary.
//
// Line formats, told apart by the first line that holds a word unless named
// (a line opening with ■ is bullet, else a tab makes it tab-separated, else
// " /// " slashes, else a comma comma-separated):
//   tab      word<TAB>japanese[<TAB>anything ...], extra columns ignored; the
//            list that kvt --unknown writes (word<TAB><TAB>count) is one
//   comma    word,japanese; a field may stand in double quotes ("" inside
//            stands for one), extra fields are ignored
//   slashes  word /// definition
//   bullet   ■word {part of speech} : definition
// In all of them, lines whose first byte is '#' and blank lines are skipped,
// blanks around a field are dropped, and the word is lower-cased (A-Z only).
// A definition of the slashes and bullet formats gives its first rendering
// (see first_rendering.h): "■book {名-1} : 〔一冊の〕本、書物; 帳簿" is book:本.
// A line of these (and of the dictionary files) right behind an entry of the
// same word gives a later sense, and is counted.
//
// Dictionary files, told apart by their names unless named:
//   stardict  name.ifo with name.idx and name.dict or name.dict.dz beside it
//             (any of them may be named); each word's first text field is
//             its definition
//   dictd     name.index with name.dict or name.dict.dz; a body's first line
//             is the headword's and is passed over when it begins with it,
//             the next line with text is the definition (a sense number
//             "1." before it dropped); dictd's own records are no words
// Their definitions give their first rendering too, and their numbers in the
// summary count the words of the index in order.
//
// The encoding is decided for the whole list unless named: a byte-order mark
// (UTF-8, UTF-16LE, UTF-16BE), else UTF-8 when the list is valid UTF-8
// throughout, else Shift-JIS (code page 932) when it is valid Shift-JIS
// throughout; a list that is neither cannot be read. Dictionary files have
// no mark: valid UTF-8 throughout, else Shift-JIS.
//
// A Ctrl-Z ends the text of a list, as of every DOS text file.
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
#include "importer/list_encoding.h"
#include "importer/list_formats.h"

namespace kvt {

// The formats by their names on the command line: "tsv", "csv", "slashes",
// "bullet", "stardict", "dictd", any case.
std::optional<ListFormat> list_format_named(std::string_view name);
// The encodings by their names: "utf-8", "utf-16le", "utf-16be", "shift-jis"
// (also "utf8", "sjis", "cp932"), any case.
std::optional<ListEncoding> list_encoding_named(std::string_view name);
// The encoding as the summary names it: "UTF-8", "Shift-JIS", ...; empty for kDetect.
std::string_view list_encoding_name(ListEncoding encoding);

// A line that cannot become an entry.
struct ListRefusal {
  size_t line = 0;     // its number, from 1
  std::string shown;   // its word field as written, shortened, in UTF-8 for the summary
  std::string reason;  // "not a single word", "holds a colon", ...
  bool operator==(const ListRefusal&) const = default;
};

// The lines refused for one reason: how many, and the first of them.
struct RefusalKind {
  std::string reason;  // the kind of reason: "no Shift-JIS form", without the character
  size_t count = 0;
  std::vector<size_t> examples;  // the first kRefusalExamples of them, as places in refusals
};

// How many refused lines of each kind a list keeps to name.
constexpr size_t kRefusalExamples = 3;

struct UserList {
  ListFormat format = ListFormat::kDetect;  // as read: detected or named
  ListEncoding encoding = ListEncoding::kDetect;
  // The encoding was decided from the bytes (a mark, or text beyond ASCII),
  // not named, so the summary says which it took.
  bool decided = false;
  std::vector<ImportEntry> entries;  // in line order; a word may come twice
  size_t not_filled_in = 0;          // lines with a word and an empty Japanese field
  // Lines of a definition format that follow an entry of the same word: its
  // further senses, of which the entry holds the first.
  size_t later_senses = 0;
  // The first lines refused, in line order: the first kRefusalExamples of
  // each kind, so that a large list keeps few.
  std::vector<ListRefusal> refusals;
  std::vector<RefusalKind> refused;  // by kind, in the order each kind was first met
  size_t refused_lines() const;
};

// The least bytes of lines that a list's reader hands to a thread of its
// own: a list of many lines is read on as many threads as the machine has.
constexpr size_t kListRunBytes = 256 << 10;

// Reads a list from its bytes, in the format and the encoding given
// (kDetect: decided from the bytes), handed to the reader block bytes at a
// time as a file's blocks are, its lines read side by side in runs of at
// least run_bytes: the list read is the same for any block size and any
// length of run. A list whose encoding cannot be decided gives no entries;
// read_user_list_file says why.
UserList read_user_list(std::string_view bytes, ListFormat format, ListEncoding encoding,
                        size_t block = std::string_view::npos, size_t run_bytes = kListRunBytes);

// Reads the list or dictionary file at path, the format named or decided by
// its name (StarDict, dictd) or its bytes; a failure to read it names the
// file. A pipe or a device is read too (held in memory while it is read).
Status read_user_list_file(const std::string& path, ListFormat format, ListEncoding encoding,
                           UserList* list);

}  // namespace kvt
