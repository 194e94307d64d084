// The few closed classes of English words that the phrase joiner's rules
// ask about. Every test compares in lower case, as the look-up does.
#pragma once

#include <string_view>

namespace kvt {

// An object pronoun that may stand between a phrasal verb's verb and its
// particle: "give it up", "pick her up".
bool is_object_pronoun(std::string_view word);

// A particle that ends a phrasal verb: "up", "off", "out", "away"...
bool is_particle(std::string_view word);

// A preposition that makes another verb of a phrasal verb in front of it:
// "with" ("catch up with", "put up with", "stand up with" mean something
// else than "catch up", "put up", "stand up").
bool makes_prepositional_verb(std::string_view word);

// A word that may determine the word behind it ("all", "the", "some",
// "every"...): a phrase that ends with one ("at all") may rather be cut
// there by the text ("at all the books").
bool is_determiner(std::string_view word);

// A word that a determiner never determines: a conjunction, a preposition,
// a personal pronoun, an auxiliary, "not". A phrase ending with a
// determiner stays whole before one ("not at all and").
bool is_clause_word(std::string_view word);

// A form of "be": am, are, be, been, being, is, was, were.
bool is_be_form(std::string_view word);

// Whether word, compared in lower case, is lower (in lower case).
bool same_lower(std::string_view lower, std::string_view word);

// Whether word ends with suffix (in lower case), compared in lower case.
bool ends_with_lower(std::string_view word, std::string_view suffix);

}  // namespace kvt
