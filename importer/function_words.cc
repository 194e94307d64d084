#include "importer/function_words.h"

namespace kvt {

namespace {

constexpr FunctionWord kFunctionWords[] = {
    {"a", "ひとつの"},
    {"an", "ひとつの"},
    {"can", "できる"},
    {"could", "できた"},
    {"his", "彼の"},
    {"i", "私"},
    {"into", "の中へ"},
    {"its", "その"},
    {"look", "見る"},
    {"my", "私の"},
    {"one", "ひとつ"},
    {"onto", "の上へ"},
    {"our", "私たちの"},
    {"said", "言った"},
    {"their", "彼らの"},
    {"those", "それらの"},
    {"upon", "の上に"},
    {"will", "だろう"},
    {"would", "だろう"},
    {"you", "あなた"},
    // The pieces that kvt's word splitter makes of a contraction read in the
    // sense of the whole: "can't" できる'ない, "don't" し'ない, "it's" それ'の.
    {"aren", "で"},
    {"couldn", "でき"},
    {"d", "だろう"},
    {"didn", "し"},
    {"doesn", "し"},
    {"don", "し"},
    {"hadn", "し"},
    {"hasn", "し"},
    {"haven", "し"},
    {"isn", "で"},
    {"ll", "だろう"},
    {"m", "である"},
    {"re", "である"},
    {"s", "の"},
    {"shouldn", "し"},
    {"t", "ない"},
    {"wasn", "で"},
    {"weren", "で"},
    {"won", "し"},
    {"wouldn", "し"},
    // Words that neither source renders well.
    {"anybody", "誰でも"},
    {"behalf", "代わり"},
    {"hereby", "これにより"},
    {"nobody", "誰も"},
    {"non", "非"},
    {"off", "離れて"},
    {"thereof", "その"},
    {"whom", "誰を"},
    {"was", "だった"},
    {"were", "だった"},
    {"your", "あなたの"},
};

}  // namespace

std::span<const FunctionWord> function_words() { return kFunctionWords; }

}  // namespace kvt
