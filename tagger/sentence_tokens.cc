#include "tagger/sentence_tokens.h"

namespace kvt {

bool is_token_mark(char c) {
  return c == '.' || c == '?' || c == '!' || c == ',' || c == ';' || c == ':' || c == '(' ||
         c == ')' || c == '"';
}

bool is_title(std::string_view word) {
  if (word.empty() || word.size() > 3 || word[0] < 'A' || word[0] > 'Z') return false;
  for (char c : word.substr(1)) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

void append_marks(std::string_view before, std::string_view between,
                  std::vector<std::string_view>* tokens) {
  const size_t from = is_title(before) && between.starts_with('.') ? 1 : 0;
  for (size_t i = from; i < between.size(); ++i) {
    if (is_token_mark(between[i])) tokens->push_back(between.substr(i, 1));
  }
}

SentenceTokens sentence_tokens(std::string_view sentence, WordBytes bytes) {
  SentenceTokens out;
  std::string_view before;
  size_t done = 0;  // the bytes up to the end of the last word
  for_each_english_word(sentence, bytes, [&](const EnglishWord& w) {
    append_marks(before, sentence.substr(done, w.at - done), &out.tokens);
    out.words.push_back(out.tokens.size());
    before = sentence.substr(w.at, w.length);
    out.tokens.push_back(before);
    done = w.at + w.length;
  });
  append_marks(before, sentence.substr(done), &out.tokens);
  return out;
}

}  // namespace kvt
