// Turns dictd databases and exception lists into dictionary entries: one
// Shift-JIS rendering per English word, and the inflected forms of each word
// with the rendering of its base.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/dictionary.h"
#include "common/sjis.h"
#include "importer/common_glosses.h"
#include "importer/commonest_sense.h"
#include "importer/dictd_reader.h"
#include "importer/edict_inversion.h"
#include "importer/english_lexicon.h"
#include "importer/function_words.h"
#include "importer/inflection.h"
#include "importer/rendering_choice.h"

namespace kvt {

struct ImportEntry {
  std::string english;   // an entry word (see is_entry_word) or a phrase (is_phrase_key)
  std::string japanese;  // Shift-JIS, without a colon
};

struct ImportCounts {
  size_t headwords = 0;        // distinct headwords read, dictd's own records not counted
  size_t imported = 0;         // words that got an entry
  size_t not_a_word = 0;       // phrases, affixes, names with blanks, hyphens or other letters
  size_t no_japanese = 0;      // no translation with kana or kanji in it
  size_t no_shift_jis = 0;     // translations only with characters that Shift-JIS lacks
  size_t too_long = 0;         // no translation short enough for an entry line
  size_t single_letters = 0;   // a letter by itself, which stays as it is
  size_t earlier_source = 0;   // already imported from a database named before
  size_t irregular_forms = 0;  // forms from the exception lists
  size_t regular_forms = 0;    // forms from the rules
  size_t function_words = 0;   // words given the rendering of the function word table
  size_t own_words = 0;        // words given the rendering of the own word table
  size_t gap_fills = 0;        // words that only the inverted Japanese-English data gave
  size_t derived = 0;          // -ly adverbs, un-...-ed participles, re- verbs, action verbs
  // Phrase entries: multi-word headwords, EDICT's phrases, the own table.
  size_t phrases = 0;
  size_t phrase_forms = 0;  // forms of phrasal verbs ("gave up")
};

class EntryBuilder {
 public:
  // Reports progress: items done so far and the total.
  using Progress = std::function<void(size_t done, size_t total)>;

  EntryBuilder();
  // Whether its converters between UTF-8 and Shift-JIS were loaded: when
  // not, the cause, and no entry may be built.
  const Status& status() const { return to_sjis_.ok() ? from_sjis_.status() : to_sjis_.status(); }
  // What helps to choose among a headword's renderings: how common the
  // Japanese words are, and the rendering that inverted EDICT gives the
  // word, and the endings that Japanese words take as adjectives (an
  // adjective's 本来 reads 本来の). Any may be null or empty.
  void set_hints(const WordFrequency* frequency,
                 const std::unordered_map<std::string, GapFill>* edict,
                 const AdjectiveEndings* endings = nullptr) {
    frequency_ = frequency;
    edict_ = edict;
    endings_ = endings;
  }

  // EDICT's common entries by the words that gloss them: a word's first
  // rendering that none of them gives it yields to one that a common
  // entry's first sense gives it (importer/common_glosses.h). Null (the
  // default) ranks by the hints alone.
  void set_common_glosses(const std::unordered_map<std::string, CommonGlosses>* glosses) {
    common_glosses_ = glosses;
  }

  // WordNet's commonest senses: a word's renderings of the sense that means
  // its commonest one come first, before EDICT's common entries are asked
  // (importer/commonest_sense.h). Null (the default) keeps the data's order.
  void set_commonest_senses(const CommonestSenses* senses) { commonest_ = senses; }

  // The phrases known to be English (WordNet's multi-word lemmas): only
  // these of EDICT's phrase glosses are entered, as EDICT glosses many
  // phrases that are no set phrase. Null (the default) takes none of them.
  void set_phrase_lexicon(const std::unordered_set<std::string>* phrases) {
    phrase_lexicon_ = phrases;
  }

  // Imports every headword of db that no earlier database gave an entry.
  void add_database(const DictdDatabase& db, const Progress& progress);

  // Imports the words of fills that no database gave an entry, in the
  // order of their English part.
  void add_gap_fills(const std::unordered_map<std::string, GapFill>& fills);

  // Gives each verb of lexicon that has no entry and is no form of one the
  // rendering that action_verbs has for the noun of its action (modify,
  // modification: 変更する; notify, notification; decompress,
  // decompression), and the verb's forms. Call it before add_forms.
  void add_action_verbs(const EnglishLexicon& lexicon,
                        const std::unordered_map<std::string, std::string>& action_verbs);

  // Adds the inflecting classes that lexicon gives each word imported so far
  // and its sources did not; their forms are generated last.
  void add_lexicon_classes(const EnglishLexicon& lexicon);

  // Derives the words of lexicon that have no entry from the words that
  // have one, where the result reads right: an -ly adverb from an adjective
  // whose rendering ends in な, い or 的 (automatic 自動的な, automatically
  // 自動的に), an un-...-ed participle from a verb rendered as a noun of
  // kanji, with or without する (uncompressed 未圧縮の), a re- verb from such a
  // verb (recompress 再圧縮する). Call it after add_forms: no form is
  // replaced.
  void add_derivations(const EnglishLexicon& lexicon);

  // Gives the words of the function word table their rendering there, in
  // place of the sources', and the classes the table gives them.
  void add_function_words() { counts_.function_words += add_table(function_words()); }
  // The same for the table of own words, read after the function words.
  void add_own_words() { counts_.own_words += add_table(own_words()); }

  // Leaves out the phrases whose rendering is only their words' renderings
  // (reads_as_its_words): "programming language" プログラミング言語 reads the
  // same word by word. Call it when the words have their renderings, before
  // add_own_phrases and add_forms.
  void drop_phrases_read_as_words();
  // Gives the phrases of the own table their renderings there, in place of
  // the sources'.
  void add_own_phrases();
  // Marks the phrases of verbs (WordNet's multi-word verbs) that an earlier
  // source rendered as phrasal verbs, whose forms add_forms() makes.
  void add_phrasal_verbs(const std::vector<std::string>& verbs);

  // Generates the inflected forms of the imported words, each with the
  // rendering its base has in the form's part of speech: first the irregular
  // forms (a form takes the first of its bases that was imported), then the
  // regular forms of each word's classes, bases in import order, then those
  // of the classes only the lexicon gives. A form never replaces an entry
  // that the sources have, nor one generated before it. Then the forms of
  // the phrasal verbs (phrase_forms), which never replace a phrase entry.
  void add_forms(const std::vector<IrregularForm>& irregular);

  // Makes the sense lines of the imported words (importer/senses.h) from
  // their parts of speech and from the verb forms of irregular and of the
  // rules that are headwords of their own, and the line of the main
  // rendering for those words and for the names of lexicon, and the nouns
  // of technical (UTF-8, importer/technical_senses.h) and their plurals.
  // Call it after add_forms.
  void add_senses(const std::vector<IrregularForm>& irregular, const EnglishLexicon& lexicon,
                  const std::unordered_map<std::string, std::string>& technical = {});

  // The entries and the sense lines, sorted by their English part.
  std::vector<ImportEntry> entries() const;
  const ImportCounts& counts() const { return counts_; }

 private:
  struct Word {
    std::string japanese;
    WordClasses classes;
    // The classes only the lexicon gives: their forms come after all others,
    // so that "uses" stays the form of "use" and not of "us".
    WordClasses lexicon_classes = 0;
    // The rendering of the forms of each of kInflectingClasses, when the
    // entries of that part of speech rank another first; "" when not.
    std::array<std::string, 3> by_class;
  };
  // A phrase entry: its Shift-JIS rendering, and whether it is a phrasal
  // verb whose head's forms are entered.
  struct Phrase {
    std::string japanese;
    bool verb = false;
  };
  // Enters the phrase of a multi-word headword as import_word() does a word.
  void import_phrase(const std::string& english, const std::vector<ParsedBody>& bodies);
  // Enters a phrase with the Shift-JIS form of japanese (UTF-8) when it has
  // one that fits an entry line; otherwise returns false.
  bool enter_phrase(const std::string& english, const std::string& japanese, bool verb);
  // The forms of the phrasal verbs, their heads' irregular forms from irregular.
  void add_phrase_forms(const std::vector<IrregularForm>& irregular);
  // The renderings of english's bodies, best first (rank_renderings), with
  // the hints given.
  std::vector<std::string> ranked_renderings(const std::string& english,
                                             const std::vector<ParsedBody>& bodies) const;
  // first_fitting(), counting a word that gets none as too long or not in
  // Shift-JIS.
  std::string counted_fitting(const std::string& english, const std::vector<std::string>& ranked);
  // Picks the first of the ranked renderings that converts exactly to
  // Shift-JIS and fits an entry line beside the English word.
  void import_word(const std::string& english, const std::vector<ParsedBody>& bodies);
  // The regular forms of every word imported so far.
  std::unordered_set<std::string> regular_forms_of_words() const;
  // Gives the translations of an adjective's body the ending they take as
  // adjectives. A phrase's noun of kanji that takes no ending of its own
  // takes の, which makes any noun a modifier ("in question" 問題の).
  void shape_adjective(ParsedBody* body, bool phrase) const;
  // Enters english with the Shift-JIS form of japanese when it has one that
  // fits an entry line; otherwise returns false.
  bool enter(const std::string& english, const std::string& japanese, WordClasses classes);
  // The first of ranked that converts exactly to Shift-JIS and fits an
  // entry line beside english, in Shift-JIS; "" when none does.
  // *converted is set when any converts.
  std::string first_fitting(const std::string& english, const std::vector<std::string>& ranked,
                            bool* converted) const;
  // Enters form with the rendering base has for the class of_class of its
  // forms (0: the word's own).
  bool add_form(const std::string& form, const std::string& base, WordClasses of_class);

  // Gives the words of table its renderings and classes; returns how many.
  size_t add_table(std::span<const FunctionWord> table);
  // The UTF-8 rendering of english in its part of speech of_class (one of
  // kInflectingClasses), "" when it has no entry of that class.
  std::string utf8_rendering(const std::string& english, WordClasses of_class) const;
  // The noun that names the action of verb, from its rendering: 圧縮 for
  // 圧縮 or 圧縮する; "" when the rendering is no such noun.
  std::string verbal_noun(const std::string& verb) const;
  // The rendering of word derived from an entry, "" when none reads right.
  std::string derive(const std::string& word) const;
  // The Shift-JIS entry of an imported word or of a form, null for others.
  const std::string* entry_rendering(const std::string& english) const;
  // The rendering of word as a verb: its verb class's, else its own.
  static const std::string& verb_rendering(const Word& word);

  Recoder to_sjis_;
  Recoder from_sjis_;
  const WordFrequency* frequency_ = nullptr;
  const std::unordered_map<std::string, GapFill>* edict_ = nullptr;
  const AdjectiveEndings* endings_ = nullptr;
  std::unordered_map<std::string, Word> words_;
  std::vector<std::string> bases_;                      // imported words in import order
  std::unordered_map<std::string, std::string> forms_;  // form -> its Shift-JIS rendering
  const std::unordered_set<std::string>* phrase_lexicon_ = nullptr;
  const std::unordered_map<std::string, CommonGlosses>* common_glosses_ = nullptr;
  const CommonestSenses* commonest_ = nullptr;
  std::unordered_map<std::string, Phrase> phrases_;
  std::unordered_map<std::string, std::string> phrase_forms_;  // "gave up" -> its rendering
  std::vector<ImportEntry> senses_;                            // sorted by their key
  std::unordered_set<std::string> table_words_;                // given their rendering by a table
  ImportCounts counts_;
};

}  // namespace kvt
