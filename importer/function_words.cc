#include "importer/function_words.h"

namespace kvt {

namespace {

constexpr FunctionWord kFunctionWords[] = {
    // Function words, and the commonest words whose first rendering in the
    // data is a rare sense (get 到達, even あいこ, like よう).
    {"a", "ひとつの"},
    {"after", "の後"},
    {"all", "すべての"},
    {"an", "ひとつの"},
    {"both", "両方の"},
    {"by", "によって"},
    {"can", "できる"},
    {"could", "できた"},
    {"even", "さえ"},
    {"get", "得る", kVerb},
    {"his", "彼の"},
    {"however", "しかし"},
    {"i", "私"},
    {"if", "もし"},
    {"into", "の中へ"},
    {"its", "その"},
    {"like", "のように"},
    {"look", "見る", kVerb},
    {"more", "より多くの"},
    {"must", "しなければならない"},
    {"my", "私の"},
    {"one", "ひとつ"},
    {"onto", "の上へ"},
    {"otherwise", "さもなければ"},
    {"our", "私たちの"},
    {"said", "言った"},
    {"same", "同じ"},
    {"shall", "ものとする"},
    {"that", "その"},
    {"their", "彼らの"},
    {"those", "それらの"},
    {"unless", "でない限り"},
    {"upon", "の上に"},
    {"very", "とても"},
    {"was", "だった"},
    {"were", "だった"},
    {"whether", "かどうか"},
    {"will", "だろう"},
    {"would", "だろう"},
    {"you", "あなた"},
    {"your", "あなたの"},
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
    {"ve", ""},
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
};

}  // namespace

std::span<const FunctionWord> function_words() { return kFunctionWords; }

}  // namespace kvt
