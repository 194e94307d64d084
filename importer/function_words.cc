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

constexpr FunctionWord kOwnWords[] = {
    // Function words that the table above lacks, and the commonest words
    // whose first rendering in the data is a rare sense (get 到達, even あいこ,
    // like よう); look and get with their forms (looks 見る, not ルックス).
    {"after", "の後"},
    {"all", "すべての"},
    {"both", "両方の"},
    {"by", "によって"},
    {"even", "さえ"},
    {"get", "得る", kVerb},
    {"however", "しかし"},
    {"if", "もし"},
    {"like", "のように"},
    {"look", "見る", kVerb},
    {"more", "より多くの"},
    {"must", "しなければならない"},
    {"otherwise", "さもなければ"},
    {"same", "同じ"},
    {"shall", "ものとする"},
    {"that", "その"},
    {"unless", "でない限り"},
    {"very", "とても"},
    {"was", "だった"},
    {"were", "だった"},
    {"whether", "かどうか"},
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
    // Words that neither source renders well: EDICT's additional is the film
    // extra エキストラ, its lesser archaic or a prefix; applicable, ensure,
    // licensor and regardless no source has as a word.
    {"additional", "追加の"},
    {"anybody", "誰でも"},
    {"applicable", "適用される"},
    {"behalf", "代わり"},
    {"ensure", "確保する", kVerb},
    {"hereby", "これにより"},
    {"lesser", "より小さい"},
    {"licensor", "ライセンサー"},
    {"nobody", "誰も"},
    {"non", "非"},
    {"off", "離れて"},
    {"regardless", "にかかわらず"},
    {"thereof", "その"},
    {"whom", "誰を"},
    // Common words whose first rendering in the sources is a special or rare
    // sense that reads wrongly in running text (rights 右, corresponding
    // 文通する, developer 現像液 the photographic developer, base 司令部,
    // used 中古の, directory 名鑑, following 相次ぐ, compatible 統一) or no
    // word at all (automatic 自動な). Participles and plurals listed here
    // read in the sense the base word has in running text.
    {"application", "アプリケーション", kNoun},
    {"area", "領域", kNoun},
    {"automatic", "自動的な"},
    {"automatically", "自動的に"},
    {"base", "基礎", kNoun},
    {"based", "基づく"},
    {"call", "呼ぶ", kVerb},
    {"charge", "料金", kNoun | kVerb},
    {"charged", "請求される"},
    {"compatible", "互換性のある"},
    {"correspond", "対応する", kVerb},
    {"design", "設計", kNoun},
    {"designed", "設計された"},
    {"developer", "開発者", kNoun},
    {"different", "異なる"},
    {"directory", "ディレクトリ", kNoun},
    {"distribute", "配布する", kVerb},
    {"distribution", "配布", kNoun},
    {"following", "次の"},
    {"form", "形式", kNoun | kVerb},
    {"issue", "問題", kNoun},
    {"liability", "責任", kNoun},
    {"notices", "通知"},
    {"object", "オブジェクト", kNoun},
    {"order", "順序", kNoun | kVerb},
    {"practice", "実践", kNoun | kVerb},
    {"rights", "権利"},
    {"used", "使われる"},
};

}  // namespace

std::span<const FunctionWord> function_words() { return kFunctionWords; }
std::span<const FunctionWord> own_words() { return kOwnWords; }

}  // namespace kvt
