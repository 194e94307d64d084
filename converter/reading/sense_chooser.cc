#include "converter/reading/sense_chooser.h"

#include <array>
#include <utility>

#include "common/english_ranks.h"
#include "tagger/sentence_tokens.h"

namespace kvt {

namespace {

bool is_sentence_end(char c) { return c == '.' || c == '?' || c == '!'; }

// reads_in_context() by find(letter), the word's sense line of letter.
template <class Find>
bool made_beside(Find find, const std::string_view* main) {
  if (!main) return false;
  const std::optional<std::string_view> beside = find('*');
  // The user's own or changed entry reads the same everywhere.
  return beside && *beside == *main;
}

// chosen_rendering() by find(letter), the word's sense line of letter.
template <class Find>
std::optional<std::string_view> chosen_by(Find find, std::string_view word, std::string_view main,
                                          PennTag tag, bool sentence_start, bool technical) {
  if (is_proper_noun(tag) && !sentence_start && word[0] >= 'A' && word[0] <= 'Z') {
    // A name stays as it stands: the word is one when it has a line for it.
    if (find('p')) return std::nullopt;
    return main;
  }
  const char letter = sense_letter_of(tag);
  if (letter == 0) return main;
  if (technical && letter == 'n') {
    if (const std::optional<std::string_view> computing = find('c')) return *computing;
  }
  const std::optional<std::string_view> sense = find(letter);
  return sense ? *sense : main;
}

}  // namespace

char sense_letter_of(PennTag tag) {
  switch (tag) {
    case PennTag::kNN:
    case PennTag::kNNS:
      return 'n';
    case PennTag::kVB:
    case PennTag::kVBP:
    case PennTag::kVBZ:
      return 'v';
    case PennTag::kVBG:
      return 'g';
    case PennTag::kVBD:
    case PennTag::kVBN:
      return 'd';
    case PennTag::kJJ:
    case PennTag::kJJR:
    case PennTag::kJJS:
      return 'a';
    case PennTag::kRB:
    case PennTag::kRBR:
    case PennTag::kRBS:
      return 'r';
    default:
      return 0;
  }
}

bool reads_in_context(const LookupTable& words, std::string_view word,
                      const std::string_view* main) {
  return made_beside([&](char letter) { return words.find(sense_key(word, letter)); }, main);
}

namespace {

// Whether each byte is a sign of computing by itself, a table so that a
// byte costs one load.
constexpr std::array<bool, 256> kIsSign = [] {
  std::array<bool, 256> is_sign{};
  for (const char c : std::string_view("/_={}<>$#\\|~`"))
    is_sign[static_cast<unsigned char>(c)] = true;
  return is_sign;
}();

}  // namespace

void TechnicalSigns::other(std::string_view bytes) {
  for (char c : bytes) {
    signs_ += kIsSign[static_cast<unsigned char>(c)] || (c == '-' && dash_);
    dash_ = c == '-' && !dash_;
  }
}

std::optional<std::string_view> chosen_rendering(const LookupTable& words, std::string_view word,
                                                 std::string_view main, PennTag tag,
                                                 bool sentence_start, bool technical) {
  return chosen_by([&](char letter) { return words.find(sense_key(word, letter)); }, word, main,
                   tag, sentence_start, technical);
}

CommonWords::CommonWords() { words_.add_lines(english_ranks(), kCommonWords); }

const CommonWords& CommonWords::shared() {
  static const CommonWords words;
  return words;
}

void SenseChooser::hold(Piece::Kind kind, std::string_view bytes,
                        const std::string_view* rendering) {
  held_.push_back({kind, rendering != nullptr, false, bytes_.size(), bytes.size(),
                   rendering ? *rendering : std::string_view()});
  bytes_.append(bytes);
}

bool SenseChooser::in_context(std::string_view word, const std::string_view* rendering) {
  return rendering && senses_.made_beside(word, *rendering);
}

void SenseChooser::other(std::string_view bytes) {
  if (bytes.empty()) return;
  empty_line_ = false;
  const bool after_title =
      !held_.empty() && held_.back().kind == Piece::kWord && is_title(bytes_of(held_.back()));
  hold(Piece::kOther, bytes, nullptr);
  signs_.other(bytes);
  for (size_t i = after_title && bytes[0] == '.' ? 1 : 0; i < bytes.size(); ++i) {
    if (is_sentence_end(bytes[i])) {
      flush();
      sentence_start_ = true;
      return;
    }
  }
}

void SenseChooser::word(std::string_view word, const std::string_view* rendering) {
  empty_line_ = false;
  hold(Piece::kWord, word, rendering);
  held_.back().in_context = in_context(word, rendering);
  signs_.word(held_.back().in_context && senses_.find(word, *rendering, 'c') &&
              !common_.common(word));
  held_in_context_ += held_.back().in_context;
  if (++held_words_ >= kLongestSentence) {
    flush();
    sentence_start_ = false;
  }
}

void SenseChooser::line_end() {
  hold(Piece::kLineEnd, {}, nullptr);
  // An empty line ends a paragraph, and with it a sentence.
  if (empty_line_) {
    flush();
    sentence_start_ = true;
  }
  empty_line_ = true;
}

void SenseChooser::finish() {
  flush();
  next_->finish();
}

void SenseChooser::tag_held() {
  tokens_.clear();
  word_at_.clear();
  std::string_view last_word;
  for (const Piece& p : held_) {
    const std::string_view bytes = bytes_of(p);
    if (p.kind == Piece::kWord) {
      word_at_.push_back(tokens_.size());
      tokens_.push_back(bytes);
      last_word = bytes;
    } else if (p.kind == Piece::kOther) {
      append_marks(last_word, bytes, &tokens_);
      last_word = {};
    }
  }
  tagger_.tag(tokens_, &tags_);
}

void SenseChooser::flush() {
  // A sentence without a word that reads by its context needs no tags.
  if (held_in_context_ > 0) tag_held();
  size_t w = 0;
  bool first_word = sentence_start_;
  for (const Piece& p : held_) {
    const std::string_view bytes = bytes_of(p);
    switch (p.kind) {
      case Piece::kOther:
        next_->other(bytes);
        break;
      case Piece::kLineEnd:
        next_->line_end();
        break;
      case Piece::kWord: {
        const std::optional<std::string_view> chosen =
            p.in_context
                ? chosen_by([&](char letter) { return senses_.find(bytes, p.rendering, letter); },
                            bytes, p.rendering, tags_[word_at_[w]], first_word, signs_.technical())
            : p.found ? std::optional<std::string_view>(p.rendering)
                      : std::nullopt;
        next_->word(bytes, chosen ? &*chosen : nullptr);
        ++w;
        first_word = false;
        break;
      }
    }
  }
  held_.clear();
  bytes_.clear();
  held_words_ = 0;
  held_in_context_ = 0;
}

}  // namespace kvt
