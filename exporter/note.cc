#include "exporter/note.h"

#include "common/sjis.h"
#include "exporter/html_text.h"

namespace kvt {
namespace {

std::string utf8_of(std::string_view sjis) {
  std::string out;
  SjisToUtf8::table().convert(sjis, &out);
  return out;
}

}  // namespace

Note note_of(const Card& card) {
  Note note;
  note.word = html_escaped(utf8_of(card.word));
  note.rendering = html_escaped(utf8_of(card.rendering));
  if (card.place) {
    note.sentence = marked_sentence(utf8_of(card.place->sentence), utf8_of(card.word));
    note.source = html_escaped(utf8_of(card.place->file)) + ":" + std::to_string(card.place->line);
  }
  note.tags.emplace_back(kCardTag);
  return note;
}

}  // namespace kvt
