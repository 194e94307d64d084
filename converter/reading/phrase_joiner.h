// The phrase joiner: the reading stage that glosses a phrase of the
// dictionary ("give up", "as well as") as one unit instead of word by word.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/lookup_table.h"
#include "converter/formats/gloss_writer.h"
#include "converter/reading/lookup_memo.h"

namespace kvt {

// How the joiner matches.
struct PhraseRules {
  // A phrasal verb matches with one object pronoun between its verb and its
  // particle ("give it up" as "give up"). Off for the replacement, where the
  // pronoun would go with the phrase's other words.
  bool pronoun_between = true;
};

// A GlossWriter that hands next the text's tokens with each phrase joined:
// at every word the longest phrase entry of the table (up to kLongestPhrase
// words) that starts there wins over its first word. The words of a phrase
// are compared in lower case and stand one blank apart, or across a line end
// that the next word directly follows (inside a paragraph); any other byte
// between two words ends a phrase.
//
// A phrase reaches next as one word() call whose word is the phrase's words
// as they stand in the text joined by single blanks ("Gave up"), and whose
// rendering is the phrase's. The blanks between its words go; a line end
// between them (with the blanks before it) follows the phrase, so that the
// text keeps its lines. Everything else passes unchanged: the bytes that
// next receives are the text's, less the phrases' later words.
//
// A phrase ending with a determiner ("at all", "after all") is not taken
// when the text goes on with a word that the determiner may determine ("at
// all the books"), nor one ending with an object pronoun ("make it") when
// words go on that the pronoun may belong to ("makes it possible"): only
// before a clause word (is_clause_word), or where the text breaks off, does
// such a phrase stand. A phrasal verb ("catch up") is not taken before a
// preposition that makes another verb of it ("catch up with"), nor a phrase
// of capitalised words between two more: they are a piece of a name ("GNU
// General Public License"). A form of "be", a participle and "to" ("is used
// to" 慣れる) stand only before an object of "to" (an -ing form, a
// determiner, a pronoun), not before a verb ("is used to file"); a phrasal
// verb's participle behind a form of "be" is its passive, not the phrase,
// before its agent ("was passed by") or "in" before a name ("is written in
// C").
class PhraseJoiner final : public GlossWriter {
 public:
  // table and next, the stage behind the joiner, must outlive it.
  PhraseJoiner(const LookupTable* table, GlossWriter* next, PhraseRules rules);

  void other(std::string_view bytes) override;
  void word(std::string_view word, const std::string_view* rendering) override;
  void line_end() override;
  void finish() override;
  Status status() const override { return next_->status(); }

 private:
  // A word held while a phrase may start at it or go on through it. The
  // held words stand in a pool that keeps its strings' memory from word to
  // word.
  struct Held {
    std::string text;
    std::string rendering;
    bool found = false;
    std::string gap;  // the bytes behind it so far; '\n' stands for a line end
    // What the table says of the held words from the first to this one,
    // once known (see know()): whether a phrase goes on behind them, and
    // the rendering of the phrase they make.
    bool goes_on = false;
    std::string_view marks;  // when it goes on (LookupTable::phrase_marks)
    std::optional<std::string_view> phrase;
  };
  // A phrase found among the held words.
  struct Match {
    size_t words = 0;  // of the held words it takes, from the first
    std::string_view rendering;
  };
  void hold(std::string_view word, const std::string_view* rendering);
  // Whether word, behind the one held word, makes no phrase with it nor may
  // go on to one: neither begins a phrase entry, nor is word an object
  // pronoun that a phrasal verb may take between its words.
  bool ends_phrases(std::string_view word) const;
  // Whether the held words may still become a longer phrase, or wait for the
  // word that tells whether the phrase they make stands.
  bool alive();
  // The longest phrase that the held words start with, if any.
  Match best_match();
  // Whether the first n held words are a phrasal verb's participle behind a
  // form of "be" and the preposition of the passive's agent ("was passed by
  // the committee"), or "in" before a name ("is written in C"): they stay
  // words. Other particles make phrasal verbs in the passive too ("is filled
  // in", "was taken over").
  bool passive(size_t n) const;
  // Whether the phrase of the first n held words stands before the word behind it.
  bool stands(size_t n) const;
  // Whether the first n held words begin with capitals, as the word in front
  // of them does: then a capitalised word behind makes them a piece of a
  // name ("GNU General Public License").
  bool inside_name(size_t n) const;
  // Hands next what the held words can no longer change: all of them when
  // closed (no later word can join them), else the words in front of those
  // that may still start or be part of a phrase.
  void settle(bool closed);
  // Hands next the phrase that the first held words make, or the first word,
  // with the bytes behind, and drops them from the held words.
  void put_front();
  void put_gap(std::string_view gap, bool inside_phrase);
  // The first n held words, one blank between two of them, into key_.
  std::string_view join(size_t n);
  // Asks the memo what the table says of the first n held words
  // (Held::goes_on, Held::phrase), for those not known yet.
  void know(size_t n);

  LookupMemo table_;  // the phrases and the marks of their beginnings
  GlossWriter* next_;
  PhraseRules rules_;
  // The i-th held word from the first (i below the pool's size).
  size_t place(size_t i) const {
    const size_t at = first_ + i;
    return at < held_.size() ? at : at - held_.size();
  }
  Held& at(size_t i) { return held_[place(i)]; }
  const Held& at(size_t i) const { return held_[place(i)]; }
  // The pool, a ring: count_ held words from first_ on, the rest free.
  std::vector<Held> held_;
  size_t first_ = 0;
  size_t count_ = 0;
  size_t known_ = 0;  // of the held words from the first, those whose Held::goes_on is known
  // Whether the word in front of the held ones begins with a capital and only
  // blanks stand between them.
  bool after_capital_ = false;
  // Whether the word in front of the held ones is a form of "be" and only
  // blanks and at most a line end stand between them.
  bool after_be_ = false;
  std::string key_;
};

}  // namespace kvt
