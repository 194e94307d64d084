#include "importer/rendering_choice.h"

#include <algorithm>
#include <unordered_map>

#include "importer/text_lines.h"

namespace kvt {

namespace {

// Decodes the UTF-8 character at text[*pos] and moves *pos behind it. A byte
// that starts no valid sequence decodes as itself.
char32_t next_char(std::string_view text, size_t* pos) {
  auto b = static_cast<unsigned char>(text[*pos]);
  size_t extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  if (extra == 0 || *pos + extra >= text.size()) {
    ++*pos;
    return b;
  }
  char32_t c = b & (0x3Fu >> extra);
  for (size_t i = 1; i <= extra; ++i) {
    auto cont = static_cast<unsigned char>(text[*pos + i]);
    if ((cont & 0xC0) != 0x80) {
      ++*pos;
      return b;
    }
    c = (c << 6) | (cont & 0x3Fu);
  }
  *pos += extra + 1;
  return c;
}

bool is_japanese(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) ||    // hiragana, katakana
         (c >= 0x3400 && c <= 0x4DBF) ||    // CJK extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||    // CJK unified ideographs
         (c >= 0x20000 && c <= 0x2FFFF) ||  // CJK extensions B and on
         (c >= 0xFF66 && c <= 0xFF9F) ||    // half-width katakana
         c == 0x3005;                       // 々
}

// Placeholders that stand for the rest of a phrase: … 〜 ～ (and "...")
bool is_placeholder(char32_t c) { return c == 0x2026 || c == 0x301C || c == 0xFF5E; }

// Closing bracket for an opening one whose contents are an aside, or 0.
char32_t aside_close(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kAsides[] = {{U'(', U')'},
                                                              {U'[', U']'},
                                                              {0xFF08, 0xFF09} /* （） */,
                                                              {0x3010, 0x3011} /* 【】 */,
                                                              {0x3014, 0x3015} /* 〔〕 */};
  for (auto [open, close] : kAsides) {
    if (c == open) return close;
  }
  return 0;
}

// A translation of a verb that is a Sino-Japanese word is a noun that names
// the action (創造 "creation" for create); in running text the verb reads
// 創造する.
std::string as_verb(std::string term) {
  return is_kanji_word(term) ? term + "する" : std::move(term);
}

bool is_blank(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Length of a leading sense number "12." (digits and a dot), 0 when there is none.
size_t sense_number_length(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i > 0 && i < s.size() && s[i] == '.' ? i + 1 : 0;
}

// A translation line sometimes ends with the number of a following sense that
// has no translation of its own ("いい, 良い 2."): that number is dropped.
std::string_view drop_trailing_sense_number(std::string_view s) {
  size_t space = s.rfind(' ');
  if (space != std::string_view::npos) {
    std::string_view tail = s.substr(space + 1);
    if (!tail.empty() && sense_number_length(tail) == tail.size()) s = s.substr(0, space);
  }
  return trim_ascii(s);
}

bool has_latin_or_digit(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// A gloss that opens with a field or register label ("baseball: ...",
// "(slang) ...") names a special sense. Grammar labels are no such thing.
bool is_special_sense(std::string_view gloss) {
  static constexpr std::string_view kGrammarLabels[] = {"transitive", "intransitive", "countable",
                                                        "uncountable"};
  std::string_view label;
  if (gloss.starts_with('(')) {
    size_t close = gloss.find(')');
    if (close == std::string_view::npos) return false;
    label = gloss.substr(1, close - 1);
  } else {
    size_t colon = gloss.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    label = gloss.substr(0, colon);
    bool one_word = std::all_of(label.begin(), label.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    if (!one_word) return false;
  }
  return std::find(std::begin(kGrammarLabels), std::end(kGrammarLabels), label) ==
         std::end(kGrammarLabels);
}

struct PosWeight {
  std::string_view marker;
  int weight;
};
constexpr int kOrdinaryPos = 2;
constexpr PosWeight kPosWeights[] = {
    {"pronoun", 4},  {"article", 4},      {"preposition", 4},
    {"particle", 4}, {"interjection", 1}, {"phraseologicalUnit", 1},
    {"proverb", 1},  {"idiom", 1},        {"symbol", 1},
};

int pos_weight(std::string_view marker) {
  for (const PosWeight& p : kPosWeights) {
    if (p.marker == marker) return p.weight;
  }
  return kOrdinaryPos;
}

// The first gloss of a translation counts fully; each further one, a shade of
// the same meaning, less than a sense of its own.
constexpr int kOrdinaryGloss = 2;
constexpr int kSpecialGloss = 1;
constexpr int kFurtherOrdinaryGloss = 1;
constexpr int kFurtherSpecialGloss = 0;

// Agreeing with another source counts as much as one more ordinary sense.
constexpr int kAgreement = kOrdinaryPos * kOrdinaryGloss;

void add_terms(std::string_view line, int weight, bool verb, size_t sense,
               std::vector<WeightedTerm>* terms) {
  line = drop_trailing_sense_number(line);
  size_t start = 0;
  for (;;) {
    size_t comma = line.find(", ", start);
    std::string term =
        clean_term(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (!term.empty()) {
      terms->push_back(
          {verb ? as_verb(std::move(term)) : std::move(term), weight, sense == 0, sense});
    }
    if (comma == std::string_view::npos) return;
    start = comma + 2;
  }
}

}  // namespace

bool is_katakana_word(std::string_view text) {
  if (text.empty()) return false;
  for (size_t at = 0; at < text.size(); at += 3) {
    // U+30A1..U+30FF: E3 82 A1..E3 83 BF
    if (at + 3 > text.size() || static_cast<unsigned char>(text[at]) != 0xE3) return false;
    const unsigned char second = static_cast<unsigned char>(text[at + 1]);
    const unsigned char third = static_cast<unsigned char>(text[at + 2]);
    if (!(second == 0x83 || (second == 0x82 && third >= 0xA1))) return false;
  }
  return true;
}

bool is_kanji_word(std::string_view japanese) {
  size_t kanji = 0;
  for (size_t pos = 0; pos < japanese.size(); pos += 3, ++kanji) {
    // Every character of the CJK block takes three bytes in UTF-8.
    if (pos + 3 > japanese.size()) return false;
    const auto lead = static_cast<unsigned char>(japanese[pos]);
    const auto second = static_cast<unsigned char>(japanese[pos + 1]);
    const bool cjk = (lead == 0xE4 && second >= 0xB8) || (lead >= 0xE5 && lead <= 0xE9);
    if (!cjk) return false;
  }
  return kanji >= 2;
}

std::string clean_term(std::string_view term) {
  std::string out;
  bool japanese = false;
  char32_t close = 0;
  for (size_t pos = 0; pos < term.size();) {
    size_t start = pos;
    char32_t c = next_char(term, &pos);
    if (close != 0) {
      if (c == close) close = 0;
      continue;
    }
    if ((close = aside_close(c)) != 0 || is_placeholder(c)) continue;
    if (term.substr(start).starts_with("...")) {
      pos = start + 3;
      continue;
    }
    if (c < 0x20 || c == 0x7F || c == U':' || c == U'=') return "";
    if (is_blank(c) && (out.empty() || out.back() == ' ')) continue;
    japanese = japanese || is_japanese(c);
    if (is_blank(c)) {
      out += ' ';
    } else {
      out.append(term.substr(start, pos - start));
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return japanese ? out : "";
}

ParsedBody parse_body(std::string_view body) {
  ParsedBody parsed;
  size_t nl = body.find('\n');
  std::string_view head = trim_ascii(body.substr(0, nl));
  if (head.ends_with('>')) {
    size_t open = head.rfind('<');
    if (open != std::string_view::npos) {
      parsed.part_of_speech = std::string(head.substr(open + 1, head.size() - open - 2));
    }
  }
  std::string_view spelling = head.substr(0, std::min(head.find(" /"), head.find(" <")));
  parsed.spelling = std::string(spelling);
  bool capitals =
      std::any_of(spelling.begin(), spelling.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  const std::string& pos = parsed.part_of_speech;
  parsed.secondary = capitals || pos == "pn" || pos == "prefix" || pos == "suffix";
  const int factor = pos_weight(pos);

  // The translation line waiting for its glosses, and their weight so far.
  std::string_view pending;
  bool have_pending = false;
  int glosses = 0;
  int glosses_seen = 0;
  SenseGloss gloss;
  auto flush = [&] {
    if (have_pending) {
      add_terms(pending, factor * (glosses_seen > 0 ? glosses : kOrdinaryGloss), pos == "v",
                parsed.glosses.size(), &parsed.terms);
      parsed.glosses.push_back(std::move(gloss));
    }
    have_pending = false;
    glosses = 0;
    glosses_seen = 0;
    gloss = {};
  };
  std::string_view rest = nl == std::string_view::npos ? std::string_view() : body.substr(nl + 1);
  std::string_view line;
  for (bool first = true; take_line(&rest, &line); first = false) {
    size_t number = sense_number_length(line);
    if (number > 0 && number < line.size() && line[number] == ' ') {
      flush();
      pending = line.substr(number + 1);
      have_pending = true;
    } else if (first && number == 0) {
      pending = line;
      have_pending = true;
    } else if (!trim_ascii(line).empty() &&
               sense_number_length(trim_ascii(line)) != trim_ascii(line).size()) {
      bool special = is_special_sense(trim_ascii(line));
      if (!gloss.text.empty()) gloss.text += ' ';
      gloss.text.append(trim_ascii(line));
      ++gloss.lines;
      if (glosses_seen++ == 0) {
        gloss.special = special;
        glosses += special ? kSpecialGloss : kOrdinaryGloss;
      } else {
        glosses += special ? kFurtherSpecialGloss : kFurtherOrdinaryGloss;
      }
    }
  }
  flush();
  return parsed;
}

std::vector<std::string> rank_renderings(const std::vector<ParsedBody>& bodies,
                                         const WordFrequency* frequency,
                                         std::string_view agreeing) {
  const std::string_view agreeing_word = without_shaping_ending(agreeing);
  struct Candidate {
    std::string term;
    bool secondary;
    bool latin;
    bool agrees;
    int tier;
    int score;
    int best;
    size_t first_seen;
  };
  std::vector<Candidate> candidates;
  // A verb's 授与する and a noun's 授与 are one word: term without its
  // shaping ending -> index in candidates.
  std::unordered_map<std::string_view, size_t> seen;
  for (const ParsedBody& body : bodies) {
    for (const WeightedTerm& term : body.terms) {
      auto [it, added] = seen.try_emplace(without_shaping_ending(term.text), candidates.size());
      if (added) {
        candidates.push_back({term.text, body.secondary, has_latin_or_digit(term.text), false,
                              frequency ? frequency->tier(term.text) : kNotListed, 0, 0,
                              candidates.size()});
      }
      Candidate& c = candidates[it->second];
      c.agrees = c.agrees || (term.first_sense && !agreeing.empty() &&
                              without_shaping_ending(term.text) == agreeing_word);
      c.secondary = c.secondary && body.secondary;
      c.score += term.weight;
      // The spelling of the sense that weighs most.
      if (term.weight > c.best) c.term = term.text;
      c.best = std::max(c.best, term.weight);
    }
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.secondary != b.secondary) return !a.secondary;
    if (a.latin != b.latin) return !a.latin;
    if ((a.tier <= kCommon) != (b.tier <= kCommon)) return a.tier <= kCommon;
    const int a_score = a.score + (a.agrees ? kAgreement : 0);
    const int b_score = b.score + (b.agrees ? kAgreement : 0);
    if (a_score != b_score) return a_score > b_score;
    if (a.tier != b.tier) return a.tier < b.tier;
    if (a.best != b.best) return a.best > b.best;
    return a.first_seen < b.first_seen;
  });
  std::vector<std::string> ranked;
  ranked.reserve(candidates.size());
  for (Candidate& c : candidates) ranked.push_back(std::move(c.term));
  return ranked;
}

}  // namespace kvt
