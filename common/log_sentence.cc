#include "common/log_sentence.h"

#include <algorithm>
#include <vector>

#include "common/sjis.h"

namespace kvt {
namespace {

// How far the text around the word is read on each side: beyond what the
// longest sentence kept can reach.
constexpr size_t kContext = 2 * kMaxSentence;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_end_mark(char c) { return c == '.' || c == '!' || c == '?'; }
bool is_closer(char c) { return c == '"' || c == '\'' || c == ')' || c == ']'; }

bool blank_line(std::string_view line) { return std::all_of(line.begin(), line.end(), is_blank); }

// Each tab, CR and line end as one blank.
std::string one_line(std::string_view text) {
  std::string out(text);
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return out;
}

// The first offset at or behind from that surely starts a character: a byte
// below 0x40 is never the trail byte of a double-byte one.
size_t character_start(std::string_view text, size_t from) {
  while (from < text.size() && static_cast<unsigned char>(text[from]) >= 0x40) ++from;
  return from;
}

// The text around the word: the lines before and behind line i up to a line
// of blanks, about kContext bytes on each side; *word is where the word
// starts in it.
std::string around(const LineAt& line_at, long long i, size_t at, size_t length, size_t* word) {
  const std::string line = line_at(i).value_or(std::string());
  const size_t from = at > kContext ? character_start(line, at - kContext) : 0;
  const size_t to = std::min(line.size(), at + length + kContext);
  std::string before = line.substr(from, at - from);
  for (long long k = i - 1; k >= 0 && before.size() < kContext; --k) {
    const std::optional<std::string> l = line_at(k);
    if (!l || blank_line(*l)) break;
    before.insert(0, *l);
  }
  std::string behind = line.substr(at, to - at);
  for (long long k = i + 1; behind.size() < kContext + length && to == line.size(); ++k) {
    const std::optional<std::string> l = line_at(k);
    if (!l || blank_line(*l)) break;
    behind += *l;
  }
  *word = before.size();
  return before + behind;
}

// Whether the end mark at p ends a sentence: closers, then a blank or the end.
bool ends_sentence(std::string_view text, size_t p, size_t* behind) {
  size_t q = p + 1;
  while (q < text.size() && is_closer(text[q])) ++q;
  *behind = q;
  return q == text.size() || is_blank(text[q]);
}

// Cuts sentence to at most kMaxSentence bytes around the word at word, at
// character boundaries.
std::string cut(const std::string& sentence, size_t word, size_t length) {
  if (sentence.size() <= kMaxSentence) return sentence;
  std::vector<size_t> starts;
  for (size_t k = 0; k < sentence.size();) {
    starts.push_back(k);
    k += is_sjis_lead(static_cast<unsigned char>(sentence[k])) ? 2 : 1;
  }
  starts.push_back(sentence.size());
  const size_t middle = word + length / 2;
  const size_t want = std::min(middle > kMaxSentence / 2 ? middle - kMaxSentence / 2 : 0,
                               sentence.size() - kMaxSentence);
  const size_t from = *std::lower_bound(starts.begin(), starts.end(), want);
  const size_t to = *(std::upper_bound(starts.begin(), starts.end(), from + kMaxSentence) - 1);
  return sentence.substr(from, to - from);
}

}  // namespace

std::string sentence_around(const LineAt& line_at, long long i, size_t at, size_t length) {
  size_t word = 0;
  const std::string text = around(line_at, i, at, length, &word);
  size_t start = 0;
  for (size_t p = word; p > 0; --p) {
    size_t behind = 0;
    if (is_end_mark(text[p - 1]) && ends_sentence(text, p - 1, &behind) && behind <= word) {
      start = behind;
      break;
    }
  }
  size_t end = text.size();
  for (size_t p = word + length; p < text.size(); ++p) {
    size_t behind = 0;
    if (is_end_mark(text[p]) && ends_sentence(text, p, &behind)) {
      end = behind;
      break;
    }
  }
  while (start < word && is_blank(text[start])) ++start;
  while (end > word + length && is_blank(text[end - 1])) --end;
  return one_line(cut(text.substr(start, end - start), word - start, length));
}

}  // namespace kvt
