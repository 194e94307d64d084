#include "view/context_reading.h"

#include <utility>

#include "common/dictionary.h"
#include "converter/reading/sense_chooser.h"
#include "tagger/sentence_tokens.h"

namespace kvt {

std::optional<char> reading_in_sentence(PosTagger& tagger, std::string_view word,
                                        std::string_view sentence, WordBytes bytes) {
  const SentenceTokens t = sentence_tokens(sentence, bytes);
  for (const size_t at : t.words) {
    if (t.tokens[at] != word) continue;
    std::vector<PennTag> tags;
    tagger.tag(t.tokens, &tags);
    const char letter = sense_letter_of(tags[at]);
    return letter ? std::optional<char>(letter) : std::nullopt;
  }
  return std::nullopt;
}

bool ContextReader::ready() {
  if (!tried_) {
    tried_ = true;
    auto model = std::make_unique<PosModel>();
    if (load_(model.get()).ok()) {
      model_ = std::move(model);
      tagger_ = std::make_unique<PosTagger>(*model_);
    }
  }
  return tagger_ != nullptr;
}

std::optional<char> ContextReader::reading_of(std::string_view word, std::string_view sentence) {
  if (!ready()) return std::nullopt;
  return reading_in_sentence(*tagger_, word, sentence, bytes_);
}

std::vector<std::pair<size_t, char>> ContextReader::readings_in(std::string_view text) {
  std::vector<std::pair<size_t, char>> readings;
  if (!ready()) return readings;
  const SentenceTokens t = sentence_tokens(text, bytes_);
  std::vector<PennTag> tags;
  tagger_->tag(t.tokens, &tags);
  for (const size_t at : t.words) {
    if (const char letter = sense_letter_of(tags[at])) {
      readings.emplace_back(static_cast<size_t>(t.tokens[at].data() - text.data()), letter);
    }
  }
  return readings;
}

std::optional<std::string> context_rendering(std::string_view raw, const LetterIndex& index,
                                             std::string_view word, std::string_view entry,
                                             std::optional<char> reading) {
  if (!reading) return std::nullopt;
  const std::string key(word);
  const std::optional<FoundEntry> main = find_from_slot(raw, index, key + "/*");
  if (!main || main->japanese != entry) return std::nullopt;
  std::optional<FoundEntry> sense = find_from_slot(raw, index, key + "/" + *reading);
  if (!sense || sense->japanese.empty() || sense->japanese == entry) return std::nullopt;
  return std::move(sense->japanese);
}

}  // namespace kvt
