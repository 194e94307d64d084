// How a sentence's bytes become the tagger's tokens (tagger/pos_tagger.h),
// for the converter, which reads its words from its own scanner, and for the
// viewer, which has a sentence around the looked-up word.
//
// The tokens are the sentence's English words (common/english_words.h) and,
// among the bytes between them, each punctuation mark the tagger reads as a
// token of its own (is_token_mark), but for the full stop behind a title
// before a name ("Mr. Clay"), which ends no sentence.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/english_words.h"

namespace kvt {

// Whether c is a mark that the tagger reads as a token: . ? ! , ; : ( ) "
bool is_token_mark(char c);

// A title before a name, written with a full stop that ends no sentence:
// a capital and at most two lower-case letters ("Mr", "Mrs", "Dr").
bool is_title(std::string_view word);

// Appends the marks among between, the bytes behind the word before (empty
// when none), to *tokens: each a view into between.
void append_marks(std::string_view before, std::string_view between,
                  std::vector<std::string_view>* tokens);

// The tokens of a sentence, views into it, and which of them are words.
struct SentenceTokens {
  std::vector<std::string_view> tokens;
  std::vector<size_t> words;  // the token of each word, in the sentence's order
};

// The tagger's tokens of sentence, whose bytes read as bytes.
SentenceTokens sentence_tokens(std::string_view sentence, WordBytes bytes);

}  // namespace kvt
