// The study cards of a look-up log: one for each word and rendering that the
// log gives, in the order of their first line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/look_up_log_format.h"

namespace kvt {

// Where a card's word was met: the text's name, its line and that line.
struct CardPlace {
  std::string file;
  uint64_t line = 0;
  std::string sentence;
};

// Shift-JIS, as the log holds them.
struct Card {
  std::string word;       // lower case
  std::string rendering;  // never empty
  std::optional<CardPlace> place;
};

// A line of the log that could not be read: its number (from 1) and why.
struct LogProblem {
  uint64_t line = 0;
  std::string cause;
};

class CardCollection {
 public:
  // Takes one record, in the log's order. A found word, a registration and
  // a change give the card of their word and Japanese side, unless that
  // card is there already; an empty Japanese side gives none. A missing
  // word gives no card, but a later registration of it takes its place when
  // it has none of its own. A card without a place takes that of a later
  // line of the same word and rendering.
  void add(const LogRecord& record);
  // Takes every line of a log's bytes (Shift-JIS, CR LF or LF line ends)
  // whose stamp is since or later (every line when since is empty). Blank
  // lines are passed over; a line that cannot be read is passed over too
  // and appended to *problems.
  void add_log(std::string_view bytes, std::string_view since, std::vector<LogProblem>* problems);

  const std::vector<Card>& cards() const { return cards_; }
  std::vector<Card>& cards() { return cards_; }

 private:
  // Finds a string key by any string_view, without making a string of it.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };
  template <typename Value>
  using StringMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

  std::vector<Card> cards_;
  // The card of each word and rendering, by the key word + '\0' + rendering.
  StringMap<size_t> index_;
  std::string key_;  // the key being looked up
  // The place of each missing word's last look-up, until it is registered.
  StringMap<CardPlace> missing_;
};

}  // namespace kvt
