// The check of a dictionary that the user edits by hand: everything that
// makes a reader miss or misread an entry, found without writing anything.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/letter_index.h"

namespace kvt {

struct Finding {
  enum Kind {
    kMissingHeader,
    kRepeatedHeader,
    kHeaderOutOfOrder,
    kHeaderOutOfPlace,  // a line that is no plain "X=" but reads as a header
    kOutsideSection,    // a live entry under another letter's header
    kNeverLookedUp,     // an entry whose English part no word can equal
    kSecondColon,       // an entry that holds a second colon, which readers drop
    kShadowed,          // an entry behind an earlier one for the same word
    kTooLong,
    kNotShiftJis,
    kBehindCtrlZ,  // bytes that no program reads
    kIndex,        // the index is missing, malformed or stale
  };
  Kind kind;
  size_t line = 0;  // 1-based; 0 when the finding concerns no single line
  std::string text;
};

struct CheckReport {
  std::vector<Finding> findings;
  size_t lines = 0;
  size_t entries = 0;       // live entries, the tail's included
  size_t tail_entries = 0;  // live entries behind the indexed end
  size_t retired = 0;
};

// The state of the index beside the dictionary, as read_index left it.
struct IndexState {
  IndexRead read = IndexRead::kMissing;
  LetterIndex index{};
  std::string why;  // the system's reason when it could not be read
};

// Checks the dictionary's physical bytes against the rules every reader
// follows, and the index against the dictionary. Lines behind slot 26 of a
// readable index are the tail: normal, and only counted.
CheckReport check_dictionary(std::string_view raw, const IndexState& index);

// The findings that a plain kvtidx run warns about: missing and repeated
// headers, which leave the index unlike what its user expects, and (as one
// finding) the entries that stand outside their letter's section, which the
// index the run writes hides from kvt: the tail the viewer appended to ends
// there.
std::vector<Finding> index_warnings(std::string_view raw);

}  // namespace kvt
