// The stage of a gloss conversion that reads each word in its sentence: it
// holds a sentence's tokens, tags them (tagger/pos_tagger.h) and hands each
// word on with the rendering of the sense that fits its tag.
//
// The senses are the word table's sense lines (common/dictionary.h
// is_sense_key): for a word tagged as a verb form "left/d", as a noun
// "left/n", and so on. They are used only while the word's entry still
// reads as the main rendering they were made beside ("left/*"): an entry
// the user wrote or changed is used in every context. A capitalised word
// inside a sentence that the tagger calls a proper noun ("Mrs Clay") has no
// rendering when its entry is such an imported one and it has a name's
// line ("clay/p").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/known_words.h"
#include "common/lookup_table.h"
#include "converter/formats/gloss_writer.h"
#include "converter/reading/sense_memo.h"
#include "tagger/pos_tagger.h"

namespace kvt {

// The sense letter that a word of tag reads in (n, v, g, d, a, r), or 0
// for a tag whose words have no sense lines.
char sense_letter_of(PennTag tag);

// Whether word (as it stands in the text), whose main rendering is main
// (null when the dictionary lacks it), reads by its context: its entry is
// the one its senses were made beside. Any other word keeps its entry.
bool reads_in_context(const LookupTable& words, std::string_view word,
                      const std::string_view* main);
// The rendering of such a word tagged tag: what the sense chooser hands on.
// sentence_start says that the word opens its sentence; technical that the
// text is about computing, where a noun takes its computing sense ("bug/c")
// first.
std::optional<std::string_view> chosen_rendering(const LookupTable& words, std::string_view word,
                                                 std::string_view main, PennTag tag,
                                                 bool sentence_start, bool technical = false);

// What tells a text about computing from others as it goes by: the signs of
// code, paths and options among the bytes between its words (/ _ = { } < >
// $ # \ | ~ ` and "--"), and the words of computing's vocabulary (a word
// with a computing sense that is none of the commonest English words:
// package, bug, compiler; not file or set). A text is technical while it has
// held at least one sign for every kWordsPerSign words so far, or one such
// word for every kWordsPerTerm and kLeastTerms of them (a bug in a story's
// first sentence makes no text about programs).
class TechnicalSigns {
 public:
  static constexpr size_t kWordsPerSign = 40;
  static constexpr size_t kWordsPerTerm = 25;
  static constexpr size_t kLeastTerms = 3;
  void other(std::string_view bytes);
  // A word; computing: one of computing's vocabulary.
  void word(bool computing = false) {
    ++words_;
    terms_ += computing;
  }
  bool technical() const {
    return (signs_ > 0 && signs_ * kWordsPerSign >= words_) ||
           (terms_ >= kLeastTerms && terms_ * kWordsPerTerm >= words_);
  }

 private:
  size_t signs_ = 0;
  size_t terms_ = 0;
  size_t words_ = 0;
  bool dash_ = false;  // the last byte seen was '-'
};

// The commonest English words (common/english_ranks.h) whose computing
// sense is no sign of computing: the first kCommonWords.
class CommonWords {
 public:
  static constexpr size_t kCommonWords = 1000;
  CommonWords();
  // The one list every chooser asks, made on the first call (the list is
  // only read after).
  static const CommonWords& shared();
  // Whether word (any case), or a base form of it, is one of them.
  bool common(std::string_view word) const { return words_.knows(word); }

 private:
  KnownWordList words_;
};

class SenseChooser : public GlossWriter {
 public:
  // next, words and model must outlive the chooser.
  SenseChooser(GlossWriter* next, const LookupTable& words, const PosModel& model)
      : next_(next), senses_(words), tagger_(model) {}

  void other(std::string_view bytes) override;
  void word(std::string_view word, const std::string_view* rendering) override;
  void line_end() override;
  void finish() override;
  Status status() const override { return next_->status(); }

  // The most words held before they are handed on without the sentence's
  // end: a text without punctuation is read in pieces of this many.
  static constexpr size_t kLongestSentence = 120;

 private:
  // A piece held: its bytes lie in bytes_.
  struct Piece {
    enum Kind : uint8_t { kOther, kWord, kLineEnd } kind;
    bool found;       // of a word: the dictionary has it, with rendering
    bool in_context;  // of a word: reads_in_context()
    size_t at, size;
    std::string_view rendering;
  };
  std::string_view bytes_of(const Piece& p) const {
    return std::string_view(bytes_).substr(p.at, p.size);
  }
  // rendering: of a word, null when the dictionary lacks it.
  void hold(Piece::Kind kind, std::string_view bytes, const std::string_view* rendering);
  // Tags the held pieces and hands them on.
  void flush();
  // Sets tags_ to the tags of the held words' sentence, word_at_ to the
  // token of each held word.
  void tag_held();

  GlossWriter* next_;
  SenseMemo senses_;  // the sense lines of the words' entries
  PosTagger tagger_;
  std::vector<Piece> held_;
  std::string bytes_;
  // The tagger's tokens and tags, kept for their room.
  std::vector<std::string_view> tokens_;
  std::vector<size_t> word_at_;  // the token of each held word
  std::vector<PennTag> tags_;
  // reads_in_context() of word, by senses_.
  bool in_context(std::string_view word, const std::string_view* rendering);
  TechnicalSigns signs_;
  const CommonWords& common_ = CommonWords::shared();
  size_t held_words_ = 0;
  size_t held_in_context_ = 0;  // words that need their tag
  bool empty_line_ = true;      // no token since the last line end
  // The held pieces open a sentence (the last flush ended one).
  bool sentence_start_ = true;
};

}  // namespace kvt
