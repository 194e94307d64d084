#include "exporter/anki_connect.h"

#include <optional>

#include "exporter/http_post.h"
#include "exporter/json_text.h"

namespace kvt {
namespace {

// The part of AnkiConnect's error for a note that the deck has already.
constexpr std::string_view kDuplicate = "duplicate";

std::string member(std::string_view name, std::string_view value) {
  return json_string(name) + ":" + json_string(value);
}

std::string fields_of(const Note& note, bool basic) {
  if (basic) {
    std::string back = note.rendering;
    if (!note.sentence.empty()) back += "<br>" + note.sentence;
    if (!note.source.empty()) back += "<br><small>" + note.source + "</small>";
    return "{" + member("Front", note.word) + "," + member("Back", back) + "}";
  }
  return "{" + member("Word", note.word) + "," + member("Rendering", note.rendering) + "," +
         member("Sentence", note.sentence) + "," + member("Source", note.source) + "}";
}

}  // namespace

std::string add_note_request(const Note& note, const CardFileOptions& options) {
  const std::string deck = options.deck.empty() ? std::string(kDefaultDeck) : options.deck;
  const bool basic = options.notetype.empty();
  const std::string notetype = basic ? std::string(kDefaultNotetype) : options.notetype;
  std::string tags;
  for (const std::string& tag : note.tags) tags += (tags.empty() ? "" : ",") + json_string(tag);
  return "{\"action\":\"addNote\",\"version\":6,\"params\":{\"note\":{" + member("deckName", deck) +
         "," + member("modelName", notetype) + ",\"fields\":" + fields_of(note, basic) +
         ",\"options\":{\"allowDuplicate\":false,\"duplicateScope\":\"deck\"},\"tags\":[" + tags +
         "]}}}";
}

Status add_to_anki(const LocalUrl& url, const CardFileOptions& options,
                   const std::vector<Note>& notes, AnkiTally* tally) {
  for (const Note& note : notes) {
    HttpReply reply;
    Status s = http_post(url, add_note_request(note, options), &reply);
    if (!s.ok()) return s;
    if (reply.status != 200)
      return Status::error("AnkiConnect at", url.text,
                           "HTTP status " + std::to_string(reply.status));
    std::optional<std::string> error;
    s = json_member_string(reply.body, "error", &error);
    if (!s.ok()) return Status::error("AnkiConnect at", url.text, s.cause());
    if (!error) {
      ++tally->added;
    } else if (error->find(kDuplicate) != std::string::npos) {
      ++tally->duplicates;
    } else {
      return Status::error("AnkiConnect at", url.text,
                           "cannot add the card of \"" + note.word + "\": " + *error);
    }
  }
  return Status();
}

}  // namespace kvt
