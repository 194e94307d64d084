#include "view/phrase_run.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "common/dictionary.h"

namespace kvt {
namespace {

// A word of the text by its line and its place among the line's words.
struct Spot {
  long long line;
  size_t k;
};

// Whether the bytes from from to the end of a line are blanks and its line end.
bool only_blanks_to_end(std::string_view text, size_t from) {
  if (text.empty() || text.back() != '\n') return false;
  const std::string_view rest = text.substr(from, text.size() - 1 - from);
  return rest.find_first_not_of(' ') == std::string_view::npos;
}

// The lines that a run looks at, each read once.
class Lines {
 public:
  explicit Lines(const WordedLineAt& line_at) : line_at_(line_at) {}
  const WordedLine* get(long long i) {
    if (i < 0) return nullptr;
    auto [slot, added] = read_.try_emplace(i);
    if (added) slot->second = line_at_(i);
    return slot->second ? &*slot->second : nullptr;
  }

 private:
  const WordedLineAt& line_at_;
  std::map<long long, std::optional<WordedLine>> read_;
};

// Whether the word at b directly follows the word at a (a before b) as kvt
// joins phrase words.
bool joins(Lines& lines, Spot a, Spot b) {
  const WordedLine* la = lines.get(a.line);
  const WordedLine* lb = lines.get(b.line);
  if (la == nullptr || lb == nullptr) return false;
  const EnglishWord& wa = la->words[a.k];
  const EnglishWord& wb = lb->words[b.k];
  const size_t end = wa.at + wa.length;
  if (a.line == b.line) return wb.at == end + 1 && la->text[end] == ' ';
  return b.line == a.line + 1 && b.k == 0 && wb.at == 0 && a.k + 1 == la->words.size() &&
         only_blanks_to_end(la->text, end);
}

std::optional<Spot> next_spot(Lines& lines, Spot s) {
  const WordedLine* l = lines.get(s.line);
  if (l != nullptr && s.k + 1 < l->words.size()) return Spot{s.line, s.k + 1};
  const WordedLine* n = lines.get(s.line + 1);
  if (n == nullptr || n->words.empty()) return std::nullopt;
  return Spot{s.line + 1, 0};
}

std::optional<Spot> previous_spot(Lines& lines, Spot s) {
  if (s.k > 0) return Spot{s.line, s.k - 1};
  const WordedLine* p = lines.get(s.line - 1);
  if (p == nullptr || p->words.empty()) return std::nullopt;
  return Spot{s.line - 1, p->words.size() - 1};
}

RunWord run_word(Lines& lines, Spot s) {
  const WordedLine& l = *lines.get(s.line);
  const EnglishWord& w = l.words[s.k];
  RunWord r{s.line, w.at, w.length, l.text.substr(w.at, w.length)};
  lower_ascii(&r.lower);
  return r;
}

}  // namespace

std::string WordRun::joined(size_t first, size_t count) const {
  std::string out;
  for (size_t n = first; n < first + count && n < words.size(); ++n) {
    if (n > first) out += ' ';
    out += words[n].lower;
  }
  return out;
}

WordRun word_run(const WordedLineAt& line_at, long long i, size_t k) {
  Lines lines(line_at);
  WordRun run;
  const WordedLine* l = lines.get(i);
  if (l == nullptr || k >= l->words.size()) return run;
  const Spot at{i, k};
  std::vector<Spot> before;
  for (Spot s = at; before.size() + 1 < kLongestPhrase;) {
    const std::optional<Spot> p = previous_spot(lines, s);
    if (!p || !joins(lines, *p, s)) break;
    before.push_back(s = *p);
  }
  std::reverse(before.begin(), before.end());
  for (const Spot& s : before) run.words.push_back(run_word(lines, s));
  run.cursor = run.words.size();
  run.words.push_back(run_word(lines, at));
  for (Spot s = at; run.words.size() - run.cursor < kLongestPhrase;) {
    const std::optional<Spot> n = next_spot(lines, s);
    if (!n || !joins(lines, s, *n)) break;
    run.words.push_back(run_word(lines, s = *n));
  }
  return run;
}

std::vector<std::string> covering_phrases(const WordRun& run) {
  std::vector<std::string> phrases;
  for (size_t count = std::min(kLongestPhrase, run.words.size()); count >= 2; --count) {
    const size_t lowest = run.cursor + 1 >= count ? run.cursor + 1 - count : 0;
    for (size_t first = lowest; first <= run.cursor && first + count <= run.words.size(); ++first)
      phrases.push_back(run.joined(first, count));
  }
  return phrases;
}

}  // namespace kvt
