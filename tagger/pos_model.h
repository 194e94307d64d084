// The tagger's model: how likely each word is under each tag, and how likely
// each tag is after the two before it. It is read from Debian's
// festlex-poslex files, a lexicon of 33,418 words and a tag trigram model
// drawn from the Wall Street Journal:
//
// - wsj.wp39.poslexR: one line per word in lower case,
//     ("left" ((jj -8.774) (nn -10.360) (vbd -6.071) ) () )
//   each pair a tag and the natural logarithm of P(word | tag); the first
//   line names the file ("MNCL").
// - wsj.wp39.tri.ngrambin: the line "NgramBin_2 3", then twice the line of
//   the 38 tag names (the context's and the predicted tag's), then the
//   smoothed counts of every tag trigram as big-endian doubles, the last tag
//   varying fastest; a negative -n in place of a count repeats the count
//   before it up to n times in all.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "tagger/penn_tags.h"

namespace kvt {

// Where Debian installs the model's files.
constexpr std::string_view kPoslexFolder = "/usr/share/festival/dicts/";
constexpr std::string_view kPoslexLexicon = "wsj.wp39.poslexR";
constexpr std::string_view kPoslexTrigrams = "wsj.wp39.tri.ngrambin";

// One tag a word may take, and log P(word | tag).
struct Emission {
  PennTag tag;
  float log_p;
};

class PosModel {
 public:
  // Reads the two files from folder (ending in '/'); an error names the
  // file and what is wrong with it.
  static Status load(const std::string& folder, PosModel* model);

  // The tags the lexicon gives word (lower case), empty when it lacks it.
  std::span<const Emission> emissions(std::string_view word) const;
  // log P(t3 | t1, t2).
  float transition(PennTag t1, PennTag t2, PennTag t3) const {
    return trigram_[(static_cast<size_t>(t1) * kPennTags + static_cast<size_t>(t2)) * kPennTags +
                    static_cast<size_t>(t3)];
  }

  // The model as bytes (native byte order), and the model of such bytes:
  // the cause when they are not whole and consistent, empty on success.
  std::string to_bytes() const;
  std::string from_bytes(std::string_view bytes);

  // The parsers, by themselves for the tests: each returns an error's cause,
  // empty on success.
  std::string read_lexicon(std::string_view text);
  std::string read_trigrams(std::string_view bytes);

 private:
  // The lexicon, laid out flat for the look-up of every word of a text: an
  // open-addressing table of word numbers, the words' bytes in one string
  // and their tags in one vector.
  struct Word {
    uint32_t key_at, key_size;
    uint32_t tags_at, tag_count;
  };
  static uint64_t hash(std::string_view word);
  // The slot of word: where it stands or where it would go.
  size_t slot_of(std::string_view word) const;
  void add(std::string_view word, const std::vector<Emission>& tags);
  std::string keys_;
  std::vector<Word> words_;
  std::vector<Emission> tags_;
  std::vector<uint32_t> slots_;  // a word's number plus one; 0 is free
  std::vector<float> trigram_ = std::vector<float>(kPennTags * kPennTags * kPennTags, -30.0f);
};

}  // namespace kvt
