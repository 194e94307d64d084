#include "exporter/card_collection.h"

namespace kvt {
namespace {

std::optional<CardPlace> owned(const std::optional<LogPlace>& place) {
  if (!place) return std::nullopt;
  return CardPlace{std::string(place->file), place->line, std::string(place->sentence)};
}

}  // namespace

void CardCollection::add(const LogRecord& record) {
  if (record.event == LogEvent::kMissing) {
    if (!record.place) return;
    const auto missing = missing_.find(record.word);
    if (missing == missing_.end()) {
      missing_.emplace(std::string(record.word), *owned(record.place));
    } else {
      missing->second = *owned(record.place);
    }
    return;
  }
  // The place of the word's missing look-up, taken by its registration.
  std::optional<CardPlace> lent;
  if (record.event == LogEvent::kRegistered && !missing_.empty()) {
    const auto missing = missing_.find(record.word);
    if (missing != missing_.end()) {
      lent = std::move(missing->second);
      missing_.erase(missing);
    }
  }
  if (!record.japanese || record.japanese->empty()) return;
  key_.assign(record.word);
  key_ += '\0';
  key_ += *record.japanese;
  const auto known = index_.find(std::string_view(key_));
  if (known != index_.end()) {
    Card& card = cards_[known->second];
    if (!card.place) card.place = record.place ? owned(record.place) : std::move(lent);
    return;
  }
  index_.emplace(key_, cards_.size());
  cards_.push_back(Card{std::string(record.word), std::string(*record.japanese),
                        record.place ? owned(record.place) : std::move(lent)});
}

void CardCollection::add_log(std::string_view bytes, std::string_view since,
                             std::vector<LogProblem>* problems) {
  uint64_t number = 0;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    LogRecord record;
    const Status s = parse_log_line(line, &record);
    if (!s.ok()) {
      problems->push_back(LogProblem{number, s.cause()});
      continue;
    }
    if (record.stamp < since) continue;
    add(record);
  }
}

}  // namespace kvt
