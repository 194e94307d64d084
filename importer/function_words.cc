#include "importer/function_words.h"

namespace kvt {

namespace {

constexpr FunctionWord kFunctionWords[] = {
    {"a", "ひとつの"},   {"an", "ひとつの"}, {"can", "できる"},   {"could", "できた"},
    {"his", "彼の"},     {"i", "私"},        {"into", "の中へ"},  {"its", "その"},
    {"look", "見る"},    {"my", "私の"},     {"one", "ひとつ"},   {"onto", "の上へ"},
    {"our", "私たちの"}, {"said", "言った"}, {"their", "彼らの"}, {"those", "それらの"},
    {"upon", "の上に"},  {"will", "だろう"}, {"would", "だろう"}, {"you", "あなた"},
};

}  // namespace

std::span<const FunctionWord> function_words() { return kFunctionWords; }

}  // namespace kvt
