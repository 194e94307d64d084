#include "exporter/card_collection.h"

namespace kvt {
namespace {

std::optional<CardPlace> owned(const std::optional<LogPlace>& place) {
  if (!place) return std::nullopt;
  return CardPlace{std::string(place->file), place->line, std::string(place->sentence)};
}

}  // namespace

void CardCollection::add(const LogRecord& record) {
  const std::string word(record.word);
  if (record.event == LogEvent::kMissing) {
    if (record.place) missing_[word] = *owned(record.place);
    return;
  }
  std::optional<CardPlace> place = owned(record.place);
  if (record.event == LogEvent::kRegistered) {
    const auto missing = missing_.find(word);
    if (missing != missing_.end()) {
      if (!place) place = std::move(missing->second);
      missing_.erase(missing);
    }
  }
  if (!record.japanese || record.japanese->empty()) return;
  auto key = std::make_pair(word, std::string(*record.japanese));
  const auto known = index_.find(key);
  if (known != index_.end()) {
    Card& card = cards_[known->second];
    if (!card.place) card.place = std::move(place);
    return;
  }
  index_.emplace(std::move(key), cards_.size());
  cards_.push_back(Card{word, std::string(*record.japanese), std::move(place)});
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
