#include "view/unknown_words.h"

#include <new>

#include "common/dictionary.h"
#include "common/line_store.h"
#include "view/text.h"

namespace kvt {

void KnownWords::take(std::string_view raw, const LetterIndex& index) {
  words_.clear();
  DictScanner scanner(raw);
  DictLine line;
  while (scanner.next(&line)) {
    if (!line.is_live_entry() && !line.is_live_phrase() && !line.is_sense_line()) continue;
    const int slot = letter_slot(static_cast<unsigned char>(line.english[0]));
    // The first entry behind the slot is the one found: a later one is passed over.
    if (line.start >= index[slot]) words_.emplace(line.english, line.japanese);
  }
}

const std::string* KnownWords::gloss(std::string_view word) const {
  lower_.assign(word);
  lower_ascii(&lower_);
  const auto found = words_.find(lower_);
  return found == words_.end() ? nullptr : &found->second;
}

const std::string* KnownWords::gloss_in_context(std::string_view word,
                                                std::optional<char> reading) const {
  const std::string* entry = gloss(word);
  if (!entry || !reading) return entry;
  const std::string key(word);
  const std::string* main = gloss(key + "/*");
  if (!main || *main != *entry) return entry;
  const std::string* sense = gloss(key + "/" + *reading);
  return sense && !sense->empty() ? sense : entry;
}

WordCensus::WordCensus(const LineStore* text, WordBytes bytes, std::string eight_bit)
    : text_(text), bytes_(bytes), eight_bit_(std::move(eight_bit)) {}

WordCensus::~WordCensus() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

bool WordCensus::done() const {
  if (text_ && !thread_.joinable()) {
    thread_ = std::thread([this] { run(); });
  }
  return done_.load(std::memory_order_acquire);
}

void WordCensus::run() const {
  try {
    // A store of its own over the same bytes, whose lines this thread reads.
    LineStore lines;
    lines.borrow(text_->bytes());
    // A text in UTF-8 or Shift-JIS passes through as it stands.
    const Recoder to_utf8(eight_bit_.empty() ? "UTF-8" : eight_bit_, "UTF-8");
    if (!to_utf8.ok()) return;
    std::string word;
    std::string utf8;
    for (size_t i = 0; !stop_ && lines.has(i); ++i) {
      const auto block = static_cast<uint32_t>(i / kBlockLines);
      const std::string_view line = eight_bit_as_utf8(to_utf8, lines.line(i), &utf8);
      for_each_word(line, bytes_, [&](size_t start, size_t length) {
        word.assign(line.substr(start, length));
        lower_ascii(&word);
        auto found = words_.find(word);
        if (found == words_.end()) found = words_.emplace(word, std::vector<uint32_t>{}).first;
        if (found->second.empty() || found->second.back() != block) found->second.push_back(block);
      });
    }
    if (!stop_) done_.store(true, std::memory_order_release);
  } catch (const std::bad_alloc&) {
    // Without the census the viewer shows no count and searches every line.
  }
}

UnknownCount count_unknown(const WordCensus& census, const KnownWords& known,
                           const KnownWordList* reader) {
  UnknownCount out;
  for (const auto& [word, blocks] : census.words()) {
    if (known.knows(word) || (reader && reader->knows(word))) continue;
    ++out.words;
    for (uint32_t b : blocks) {
      if (b >= out.blocks.size()) out.blocks.resize(b + 1);
      out.blocks[b] = true;
    }
  }
  return out;
}

}  // namespace kvt
