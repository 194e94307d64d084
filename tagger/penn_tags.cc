#include "tagger/penn_tags.h"

#include <array>

namespace kvt {

namespace {

// In the order of PennTag.
constexpr std::array<std::string_view, kPennTags> kNames = {
    "nn",   "punc", "nnp", "dt",  "in",  "jj",  "nns", "cd",  "rb",  "vbd", "vb",  "prp",
    "cc",   "of",   "to",  "vbz", "vbn", "vbg", "vbp", "md",  "pos", "wdt", "jjr", "wp",
    "nnps", "wrb",  "jjs", "rbr", "rp",  "ex",  "rbs", "pdt", "fw",  "uh",  "sym", "ls"};

}  // namespace

std::optional<PennTag> penn_tag(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<PennTag>(i);
  }
  return std::nullopt;
}

std::string_view penn_name(PennTag tag) { return kNames[static_cast<size_t>(tag)]; }

bool is_closed_class(PennTag tag) {
  switch (tag) {
    case PennTag::kDT:
    case PennTag::kIN:
    case PennTag::kPRP:
    case PennTag::kCC:
    case PennTag::kOf:
    case PennTag::kTo:
    case PennTag::kMD:
    case PennTag::kPOS:
    case PennTag::kWDT:
    case PennTag::kWP:
    case PennTag::kWRB:
    case PennTag::kEX:
    case PennTag::kPDT:
      return true;
    default:
      return false;
  }
}

}  // namespace kvt
