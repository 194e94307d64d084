// The part-of-speech tags of the tagger: the Penn tag set as the tagger's
// model knows it (PRP$ is folded into PRP, "of" has a tag of its own, and
// every punctuation mark is PUNC).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kvt {

enum class PennTag : uint8_t {
  kNN,
  kPunc,
  kNNP,
  kDT,
  kIN,
  kJJ,
  kNNS,
  kCD,
  kRB,
  kVBD,
  kVB,
  kPRP,
  kCC,
  kOf,
  kTo,
  kVBZ,
  kVBN,
  kVBG,
  kVBP,
  kMD,
  kPOS,
  kWDT,
  kJJR,
  kWP,
  kNNPS,
  kWRB,
  kJJS,
  kRBR,
  kRP,
  kEX,
  kRBS,
  kPDT,
  kFW,
  kUH,
  kSYM,
  kLS,
};
constexpr int kPennTags = static_cast<int>(PennTag::kLS) + 1;

// The tag named in the model's files, in lower case ("nn", "punc", "of");
// nullopt for a name outside the set (the model's two tags of ambiguous
// annotations, "1" and "2", among them).
std::optional<PennTag> penn_tag(std::string_view name);
// The tag's name as the model spells it.
std::string_view penn_name(PennTag tag);

inline bool is_proper_noun(PennTag t) { return t == PennTag::kNNP || t == PennTag::kNNPS; }
// A tag of the function words, a closed class: pronouns, determiners,
// prepositions, conjunctions, modals and the like, whose words no name takes.
bool is_closed_class(PennTag tag);

}  // namespace kvt
