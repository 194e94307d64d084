// Which words a run takes as known, from --known and --level.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "common/known_words.h"
#include "common/status.h"
#include "converter/formats/gloss_writer.h"

namespace kvt {

// The value of --known that ignores every list.
constexpr std::string_view kNoKnownList = "none";

struct KnownChoice {
  std::optional<std::string> list;  // --known: a list's file, or kNoKnownList
  std::optional<size_t> level;      // --level: the commonest words that count as known
};

// Reads the known words that choice asks for in format into *known, and sets
// *used when the conversion takes known words out of the glossing:
// - --level=0 glosses every word: no list is read;
// - the list is --known's file, else KVT.KNW when it exists, none with
//   --known=none;
// - --level=N adds the first N words of KVT.RNK;
// - the replacement takes known words only when --known or --level is given,
//   so that without them it stays as it always was.
// A list named by --known or a rank file asked for must exist; failures
// name the file, and *hint then says what to do.
Status load_known_words(Format format, const KnownChoice& choice, KnownWordList* known, bool* used,
                        std::string* hint);

}  // namespace kvt
