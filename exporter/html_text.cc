#include "exporter/html_text.h"

namespace kvt {
namespace {

bool is_word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Whether word stands at text[at] as a whole word, in any case.
bool word_at(std::string_view text, size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  if (at > 0 && is_word_byte(text[at - 1])) return false;
  if (at + word.size() < text.size() && is_word_byte(text[at + word.size()])) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (lower(text[at + i]) != lower(word[i])) return false;
  return true;
}

void append_escaped(std::string_view text, std::string* out) {
  for (const char c : text) {
    switch (c) {
      case '&':
        *out += "&amp;";
        break;
      case '<':
        *out += "&lt;";
        break;
      case '>':
        *out += "&gt;";
        break;
      default:
        *out += c;
    }
  }
}

}  // namespace

std::string html_escaped(std::string_view text) {
  std::string out;
  append_escaped(text, &out);
  return out;
}

std::string marked_sentence(std::string_view sentence, std::string_view word) {
  std::string out;
  size_t done = 0;  // the bytes of sentence written out
  for (size_t at = 0; !word.empty() && at + word.size() <= sentence.size(); ++at) {
    if (!word_at(sentence, at, word)) continue;
    append_escaped(sentence.substr(done, at - done), &out);
    out += "<b>";
    append_escaped(sentence.substr(at, word.size()), &out);
    out += "</b>";
    at += word.size() - 1;
    done = at + 1;
  }
  append_escaped(sentence.substr(done), &out);
  return out;
}

}  // namespace kvt
