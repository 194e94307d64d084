#include "importer/edict_inversion.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "common/dictionary.h"
#include "importer/entry_word.h"
#include "importer/phrases.h"
#include "importer/text_lines.h"

namespace kvt {

namespace {

// Words that EDICT glosses for something else than their common English
// sense (a letter name, a unit, a clipped word).
constexpr std::string_view kStopList[] = {"char", "pa",  "para", "def", "str",  "int", "sys",
                                          "del",  "min", "max",  "etc", "prog", "may"};
// Words this short are mostly letters, symbols and abbreviations in EDICT.
constexpr size_t kShortest = 3;

bool is_part_of_speech_code(std::string_view code) {
  static constexpr std::string_view kCodes[] = {
      "n",       "vs",     "vi",    "vt",   "vk",     "vz",     "vn",     "vr",     "adv",
      "adj",     "conj",   "cop",   "ctr",  "exp",    "int",    "pn",     "pref",   "suf",
      "prt",     "num",    "unc",   "aux",  "adj-i",  "adj-na", "adj-no", "adj-pn", "adj-t",
      "adj-f",   "adj-ix", "n-adv", "n-t",  "n-pref", "n-suf",  "n-pr",   "adv-to", "aux-v",
      "aux-adj", "vs-i",   "vs-s",  "vs-c", "cop-da"};
  if (code.starts_with("v1") || code.starts_with("v2") || code.starts_with("v4") ||
      code.starts_with("v5")) {
    return true;
  }
  return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

// Calls f for each comma-separated item of a group.
template <typename F>
bool all_items(std::string_view group, F f) {
  size_t start = 0;
  for (;;) {
    size_t comma = group.find(',', start);
    if (!f(group.substr(start, comma == std::string_view::npos ? comma : comma - start))) {
      return false;
    }
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

bool has_item(std::string_view group, std::string_view wanted) {
  return !all_items(group, [&](std::string_view item) { return item != wanted; });
}

bool has_item_starting(std::string_view group, std::string_view prefix) {
  return !all_items(group, [&](std::string_view item) { return !item.starts_with(prefix); });
}

// A verb whose head is the verb itself (not a noun that takes する).
bool is_own_verb(std::string_view pos) {
  return !all_items(pos, [](std::string_view item) {
    return !(item.starts_with("v1") || item.starts_with("v2") || item.starts_with("v4") ||
             item.starts_with("v5") || item == "vk" || item == "vz" || item == "vs-i" ||
             item == "vs-s");
  });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The gloss without its parenthesised parts, blanks run together.
std::string without_asides(std::string_view gloss) {
  std::string out;
  int depth = 0;
  for (char c : gloss) {
    if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
    } else if (depth == 0 && !(c == ' ' && (out.empty() || out.back() == ' '))) {
      out += c;
    }
  }
  return std::string(trim(out));
}

struct Candidate {
  // The ranking key, smaller first.
  bool tagged;
  bool uncommon;
  int tier;
  int sense;
  int gloss;
  bool disagrees;  // WordNet knows the word in other parts of speech only
  size_t length;
  bool first;  // the first gloss of the first sense
  GapFill fill;

  auto key() const { return std::tie(tagged, uncommon, tier, sense, gloss, disagrees, length); }
};

// The state of one line's glosses as they are read.
struct Sense {
  std::string_view pos;
  int number = 1;
  int gloss = 0;  // within the sense
  bool kana = false;
  bool tagged = false;  // by a usage tag, which holds for its sense
  bool affix = false;   // the part of speech is a prefix, suffix or counter
};

// The number of a sense from its digits; no entry has this many senses, so
// a larger number stands for any later one.
int sense_number(std::string_view digits) {
  constexpr int kLastSense = 9999;
  int n = 0;
  for (char c : digits) n = std::min(n * 10 + (c - '0'), kLastSense);
  return n;
}

// Reads the groups at a gloss's start into *sense and returns what follows.
std::string_view read_groups(std::string_view gloss, Sense* sense) {
  gloss = trim(gloss);
  while (gloss.starts_with('(')) {
    size_t close = gloss.find(')');
    if (close == std::string_view::npos) break;
    std::string_view group = gloss.substr(1, close - 1);
    if (!group.empty() &&
        std::all_of(group.begin(), group.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      sense->number = sense_number(group);
      sense->gloss = 0;
      sense->kana = false;
      sense->tagged = false;
    } else if (all_items(group, is_part_of_speech_code)) {
      sense->pos = group;
      sense->kana = false;
      sense->tagged = false;
      // A prefix, suffix or counter is no word of its own in running text.
      sense->affix = has_item_starting(group, "pref") || has_item_starting(group, "suf") ||
                     has_item(group, "n-pref") || has_item(group, "n-suf") ||
                     has_item(group, "ctr");
    } else if (group == "uk") {
      sense->kana = true;
    } else {
      sense->tagged = true;  // register, dialect, field or irregular spelling
    }
    gloss = trim(gloss.substr(close + 1));
  }
  return gloss;
}

// Whether japanese can stand behind the colon of an entry line: not empty,
// and no control character, colon or equals sign (which would end the line,
// cut the entry or make it read as a section header).
bool is_usable_rendering(std::string_view japanese) {
  return !japanese.empty() && std::none_of(japanese.begin(), japanese.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ':' || c == '=';
  });
}

bool is_candidate_word(std::string_view word) {
  // A phrase's words are no short word that EDICT renders badly.
  if (is_phrase_key(word)) return is_importable_phrase(word);
  return is_entry_word(word) && word.size() >= kShortest &&
         std::find(std::begin(kStopList), std::end(kStopList), word) == std::end(kStopList);
}

void offer(const std::string& word, Candidate candidate,
           std::unordered_map<std::string, Candidate>* best) {
  auto [it, added] = best->try_emplace(word, candidate);
  if (!added && candidate.key() < it->second.key()) it->second = std::move(candidate);
}

// The ending of an adjective of the part of speech pos, "" for none: of
// adj-na and adj-no the first that pos lists (一般 is (adj-no,adj-na)).
std::string_view listed_ending(std::string_view pos) {
  std::string_view ending;
  all_items(pos, [&](std::string_view item) {
    ending = item == "adj-na" ? "な" : item == "adj-no" ? "の" : "";
    return ending.empty();
  });
  return ending;
}

// The ending for the first adjective part of speech in glosses, "" for none.
std::string_view adjective_ending(std::string_view glosses) {
  Sense sense;
  size_t start = 0;
  while (start < glosses.size()) {
    size_t end = glosses.find('/', start);
    read_groups(glosses.substr(start, end - start), &sense);
    std::string_view ending = listed_ending(sense.pos);
    if (!ending.empty()) return ending;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return "";
}

// Whether a phrase gloss renders the phrase itself: a gloss of the entry's
// first sense with no aside, and no particle's. A later sense is a use of the
// Japanese word that the phrase names only in some sentences (寄せる "to
// depend on"), an aside qualifies the phrase into something else ("to work
// on (someone)"), and a particle is a piece of a Japanese sentence that the
// phrase's sense needs around it (とも "to be sure").
bool is_whole_phrase_gloss(const Sense& sense, std::string_view text, std::string_view plain) {
  return sense.number == 1 && trim(text) == plain && !has_item(sense.pos, "prt");
}

// Whether phrase, a verb gloss without its "to", is "be" with an adjective of
// lexicon and the preposition it takes ("be aware of"), the adjective being
// no other part of speech: an adverb, verb or noun too makes a phrase that
// most sentences mean otherwise ("out of" the house, "full of", "set on"
// fire, "moderate in").
bool is_be_adjective_phrase(std::string_view phrase, const EnglishLexicon& lexicon) {
  if (!phrase.starts_with("be ") || !is_adjective_and_preposition(phrase.substr(3))) return false;
  const std::string_view adjective = phrase.substr(3, phrase.find(' ', 3) - 3);
  return lexicon.classes(adjective) == kAdjective && !lexicon.is_adverb(adjective);
}

// The best candidates of the gap-fills and of the action verbs.
struct Best {
  std::unordered_map<std::string, Candidate> fills;
  std::unordered_map<std::string, Candidate> actions;
};

// A candidate ranks clearly: a common entry, or the word as the first gloss
// of the first sense.
bool is_clear(const Candidate& c) { return !c.tagged && (c.first || !c.uncommon); }

void invert_line(std::string_view line, const WordFrequency& frequency,
                 const EnglishLexicon& lexicon, Best* best, AdjectiveEndings* endings) {
  size_t slash = line.find(" /");
  if (slash == std::string_view::npos) return;
  std::string_view head = trim(line.substr(0, slash));
  std::string_view kanji = head.substr(0, head.find(' '));
  std::string_view reading = kanji;
  if (size_t open = head.find('['); open != std::string_view::npos) {
    size_t close = head.find(']', open);
    if (close != std::string_view::npos) reading = head.substr(open + 1, close - open - 1);
  }
  std::string_view glosses = line.substr(slash + 2);
  if (endings) {
    std::string_view ending = adjective_ending(glosses);
    if (!ending.empty()) endings->try_emplace(std::string(kanji), ending);
  }
  const bool common = glosses.find("/(P)/") != std::string_view::npos;
  int tier = -1;  // looked up with the line's first candidate
  Sense sense;
  std::string_view gloss;
  while (!glosses.empty()) {
    size_t end = glosses.find('/');
    gloss = glosses.substr(0, end);
    glosses = end == std::string_view::npos ? std::string_view() : glosses.substr(end + 1);
    if (gloss == "(P)" || trim(gloss).empty()) continue;
    std::string_view text = read_groups(gloss, &sense);
    const int index = sense.gloss++;
    const bool verb_sense = has_item_starting(sense.pos, "v");
    std::string plain = without_asides(text);
    const bool to_verb = verb_sense && plain.starts_with("to ");
    std::string word = to_verb ? plain.substr(3) : plain;
    const bool adjective_phrase = to_verb && is_be_adjective_phrase(word, lexicon);
    if (adjective_phrase) word.erase(0, 3);
    if (!is_candidate_word(word)) continue;
    if (is_phrase_key(word) && (!is_whole_phrase_gloss(sense, text, plain) ||
                                (to_verb && !adjective_phrase && is_word_and_preposition(word)))) {
      continue;
    }
    if (tier < 0) tier = frequency.tier(kanji);
    std::string japanese(sense.kana ? reading : kanji);
    if (!is_usable_rendering(japanese)) continue;
    WordClasses classes = 0;
    WordClasses used_as = 0;  // the part of speech the rendering stands in
    const WordClasses known = lexicon.classes(word);
    if (to_verb) {
      if (!is_own_verb(sense.pos)) japanese += "する";
      classes = used_as = kVerb;
    } else if (listed_ending(sense.pos) == "な") {
      japanese += "な";
      used_as = kAdjective;
    } else if (has_item_starting(sense.pos, "adj")) {
      // A noun that takes の, for a word that English uses as an adjective
      // (given 所与の).
      if (listed_ending(sense.pos) == "の" && (known & kAdjective) != 0) japanese += "の";
      used_as = kAdjective;
    } else if (has_item(sense.pos, "n")) {
      classes = used_as = kNoun;
    }
    Candidate c{sense.tagged || sense.affix,
                !common,
                tier,
                sense.number,
                index,
                known != 0 && (known & used_as) == 0,
                (sense.kana ? reading : kanji).size(),  // without its shaping ending
                sense.number == 1 && index == 0,
                {std::move(japanese), classes, adjective_phrase}};
    if (!to_verb && has_item(sense.pos, "vs") && !is_own_verb(sense.pos)) {
      Candidate action = c;
      action.fill = {std::string(sense.kana ? reading : kanji) + "する", kVerb};
      offer(word, std::move(action), &best->actions);
    }
    // A noun reads wrongly in every sentence of a word that WordNet knows as
    // a verb only (modify モディファイ).
    if (!(used_as == kNoun && known == kVerb)) offer(word, std::move(c), &best->fills);
  }
}

}  // namespace

std::unordered_map<std::string, GapFill> invert_edict(std::string_view text,
                                                      const WordFrequency& frequency,
                                                      const EnglishLexicon& lexicon,
                                                      EdictHints* hints) {
  Best best;
  std::string_view line;
  while (take_line(&text, &line)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    invert_line(line, frequency, lexicon, &best, hints ? &hints->adjective_endings : nullptr);
  }
  std::unordered_map<std::string, GapFill> fills;
  for (auto& [word, c] : best.fills) {
    if (is_clear(c)) fills.emplace(word, std::move(c.fill));
  }
  if (hints) {
    for (auto& [word, c] : best.actions) {
      if (is_clear(c)) hints->action_verbs.emplace(word, std::move(c.fill.japanese));
    }
  }
  return fills;
}

}  // namespace kvt
