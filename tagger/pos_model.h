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

#include "common/mapped_file.h"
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
  PosModel() { view_own(); }
  // A model may view its own parts: it stays where it was made.
  PosModel(const PosModel&) = delete;
  PosModel& operator=(const PosModel&) = delete;

  // Reads the two files from folder (ending in '/'); an error names the
  // file and what is wrong with it.
  static Status load(const std::string& folder, PosModel* model);

  // The tags the lexicon gives word (lower case), empty when it lacks it.
  std::span<const Emission> emissions(std::string_view word) const;
  // log P(t3 | t1, t2).
  float transition(PennTag t1, PennTag t2, PennTag t3) const {
    return trigram_view_[(static_cast<size_t>(t1) * kPennTags + static_cast<size_t>(t2)) *
                             kPennTags +
                         static_cast<size_t>(t3)];
  }

  // The model as bytes (native byte order), and the model of such bytes,
  // which it reads in place (they start on an 8-byte boundary and must
  // outlive the model, or its next reading): the cause when their parts do
  // not add up, empty on success. Every look-up stays inside them even when
  // they are damaged otherwise.
  std::string to_bytes() const;
  std::string from_bytes(std::string_view bytes);
  // Keeps the mapping that from_bytes() was given bytes of.
  void keep(MappedFile mapping) { mapping_ = std::move(mapping); }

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
  // The parts a model reads: its own or those of bytes it was given.
  struct Parts {
    std::string_view keys;
    std::span<const Word> words;
    std::span<const Emission> tags;
    std::span<const uint32_t> slots;  // a word's number plus one; 0 is free
  };
  static uint64_t hash(std::string_view word);
  // The slot of word in parts: where it stands or where it would go; the
  // slots' count when the walk finds neither (damaged bytes).
  static size_t slot_of(const Parts& parts, std::string_view word);
  void add(std::string_view word, const std::vector<Emission>& tags);
  // Reads the model's own parts.
  void view_own();
  std::vector<char> keys_;
  std::vector<Word> words_;
  std::vector<Emission> tags_;
  std::vector<uint32_t> slots_;
  std::vector<float> trigram_ = std::vector<float>(kPennTags * kPennTags * kPennTags, -30.0f);
  Parts view_;
  std::span<const float> trigram_view_;
  MappedFile mapping_;
};

}  // namespace kvt
