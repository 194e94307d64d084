// Adding the cards to a running Anki through its add-on AnkiConnect (its
// JSON protocol, version 6, over HTTP on this machine).
#pragma once

#include <string>
#include <vector>

#include "common/status.h"
#include "exporter/card_file.h"
#include "exporter/local_url.h"
#include "exporter/note.h"

namespace kvt {

// The deck and note type that AnkiConnect is given when none is named.
constexpr std::string_view kDefaultDeck = "Default";
constexpr std::string_view kDefaultNotetype = "Basic";

// The request that adds note, {"action":"addNote","version":6,"params":
// {"note":{...}}}, in the deck and of the note type that options name (the
// defaults above when they name none), never as a duplicate of a note
// already in that deck. A note of the note type Basic has the word in Front
// and the rest in Back; one of a named note type has the fields Word,
// Rendering, Sentence and Source.
std::string add_note_request(const Note& note, const CardFileOptions& options);

struct AnkiTally {
  size_t added = 0;
  size_t duplicates = 0;  // left out: Anki has them already
};

// Adds every note through AnkiConnect at url, one request a note. A
// duplicate is counted and passed over; any other error of AnkiConnect
// stops, naming the address, the note's word and the error.
Status add_to_anki(const LocalUrl& url, const CardFileOptions& options,
                   const std::vector<Note>& notes, AnkiTally* tally);

}  // namespace kvt
