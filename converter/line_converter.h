// The conversion pass over the pieces of a text's lines.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/byte_kernels.h"
#include "common/english_words.h"
#include "common/letter_index.h"
#include "common/line_store.h"
#include "common/lookup_table.h"
#include "common/padded_view.h"
#include "common/sjis.h"
#include "converter/divide.h"
#include "converter/formats/gloss_writer.h"
#include "converter/formats/writer_sink.h"
#include "converter/io/output_stream.h"
#include "converter/progress.h"
#include "converter/word_tally.h"

namespace kvt {

// Where the replacement goes: each found word becomes its rendering, every
// other byte stays as it stands.
class ReplaceSink {
 public:
  explicit ReplaceSink(OutputStream* out) : out_(out) {}
  void other(PaddedView bytes) { out_->write_padded(bytes); }
  // written is the rendering when there is one, else the word.
  void word(std::string_view, const std::string_view*, PaddedView written) {
    out_->write_padded(written);
  }
  // Room for up to n bytes written in place, or null (OutputStream::room).
  char* room(size_t n) { return out_->room(n); }
  void commit(size_t written) { out_->commit(written); }
  void line_end() { out_->line_end(); }
  void finish() {}

 protected:
  OutputStream* out_;
};

// Hands the tokens to one of the other formats, or to the reading stages
// before one, through GlossWriter's virtual calls.
using GlossSink = WriterSink<GlossWriter>;

// The longest word that reaches a sink as a word even when it is unknown and
// the end of a read block cuts it: the longest a viewer takes for a word.
constexpr size_t kLongestWord = 255;

// What the pass does with a word token that begins on the second byte of a
// Shift-JIS double-byte character (「 is 0x81 0x75, whose second byte reads as
// a 'u', so that 「the gives the token "uthe").
enum class GluedWords {
  kLookedUp,   // a word like any other: every byte counts alone (the replacement)
  kUncounted,  // looked up like any other, but not counted among the text's words
  kSplit,      // its first byte goes out with the character, the rest is the word
};

// The character of UTF-8 text at its start, or 0 when none is whole there.
char32_t first_utf8_character(std::string_view text);
// The last whole character of UTF-8 text, or 0.
char32_t last_utf8_character(std::string_view text);

// Converts text piece by piece, so that a line of any length costs no more
// memory than its longest word: a word token whose first byte lower-cased is
// a letter a-z goes to the sink with its rendering, or without one when the
// dictionary lacks it; every other byte goes to the sink as it stands, the
// bytes between two words in one piece.
// kFollowText: the pass follows the characters of the text for glued and utf8
// (below); without it that code is left out, so that the plain replacement
// costs what it always did.
template <typename Sink, bool kFollowText = true>
class LineConverter {
 public:
  // tally may be null. glued is kLookedUp for any text but a Shift-JIS one;
  // utf8 says the text is UTF-8, whose words may hold letters beyond ASCII.
  LineConverter(const LookupTable* lookup, Sink* sink, WordTally* tally,
                GluedWords glued = GluedWords::kLookedUp, bool utf8 = false)
      : lookup_(lookup), sink_(sink), tally_(tally), glued_(glued), utf8_(utf8) {}

  // Converts the next piece of the text; a piece that ends with '\n' ends
  // its line. Returns whether it ended a line. tab_column, unless it is
  // LineReader::kNoTab, is the column of the first byte of a piece whose
  // tabs are left in: they go out expanded, their stops counted in bytes.
  // The view tells how far memory may be read behind the piece
  // (LineReader::padded_piece()).
  bool convert(std::string_view piece, size_t tab_column = LineReader::kNoTab) {
    return convert(PaddedView::exact(piece), tab_column);
  }
  bool convert(PaddedView padded, size_t tab_column) {
    if constexpr (kFollowText) {
      if (ascii_stretch(padded.bytes())) return convert_piece<false>(padded, tab_column);
    }
    return convert_piece<kFollowText>(padded, tab_column);
  }

 private:
  // Whether the piece converts as it would in a text of ASCII alone, the
  // way the plain replacement takes: a piece without a byte from 0x80 on,
  // with no word cut before it and, in a UTF-8 text, no letter beyond ASCII
  // right before it that its first word would go on from, in a Shift-JIS
  // one no lead byte right before it whose second byte it begins with.
  bool ascii_stretch(std::string_view piece) const {
    const bool fresh = utf8_ ? glued_ == GluedWords::kLookedUp && !after_letter_ : !after_lead_;
    return fresh && held_.empty() && !held_out_ &&
           kernel::first_high_byte(piece.data(), piece.size()) == piece.size();
  }
  // convert() of a piece, the characters of the text followed when kFollow.
  template <bool kFollow>
  bool convert_piece(PaddedView padded, size_t tab_column) {
    const std::string_view piece = padded.bytes();
    const char* const end = piece.data() + piece.size();
    const bool ends_line = !piece.empty() && piece.back() == '\n';
    const char* const stop = ends_line ? end - 1 : end;  // the words end at the newline
    const char* copied = piece.data();
    // A word that the end of the last piece cut goes on with this piece's
    // first word, or ended with the last piece.
    bool continues = !held_.empty() || held_out_;
    if (continues && (copied == stop || !is_word_char(static_cast<unsigned char>(*copied)))) {
      put_held(copied, end);
      continues = false;
    }
    // Only the words are looked at; the bytes between them go out in one piece.
    piece_ = padded;
    tab_column_ = tab_column;
    tab_extra_ = 0;
    WordScanner scanner(padded.part(piece.substr(0, static_cast<size_t>(stop - piece.data()))));
    for (size_t found; (found = next_batch(&scanner)) > 0;) {
      for (const FoundWord* f = batch_.data(); f < batch_.data() + found; ++f, continues = false) {
        const std::string_view token(f->run.start, f->run.length);
        const char* const p = token.data() + token.size();
        const bool cut = !ends_line && p == end;
        if (!continues && !cut && !f->letter)
          continue;  // a number goes out with the bytes around it
        put_gap<kFollow>(std::string_view(copied, static_cast<size_t>(token.data() - copied)));
        copied = p;
        if (cut) {
          hold(token);
        } else if (continues) {
          hold(token);
          put_held(copied, end);
        } else {
          put_word<kFollow>(token, after_lead_, letter_beside<kFollow>(copied, end), &f->probe);
        }
      }
    }
    put_gap<kFollow>(std::string_view(copied, static_cast<size_t>(stop - copied)));
    if (ends_line) {
      after_lead_ = false;
      after_letter_ = false;
      sink_->line_end();
    }
    piece_ = PaddedView::exact({});
    return ends_line;
  }

  // A word of the piece, with its look-up under way when it begins with a letter.
  struct FoundWord {
    WordRun run;
    bool letter;  // its first byte lower-cased is a letter a-z
    LookupTable::Probe probe;
  };
  // Finds the next words of the piece into batch_ and starts
  // their look-ups, so that the table's memory is fetched for all of them at
  // once. Returns how many it found: none behind the last. Inlined into
  // both ways of convert_piece(), as the compiler would not on its own.
  [[gnu::always_inline]] size_t next_batch(WordScanner* scanner) {
    size_t found = 0;
    for (FoundWord* f = batch_.data(); found < batch_.size() && scanner->next(&f->run);
         ++f, ++found) {
      const std::string_view word(f->run.start, f->run.length);
      f->letter = letter_slot(static_cast<unsigned char>(word[0]) | 0x20) >= 0;
      if (!f->letter) continue;
      if (piece_.readable(word.data(), 16)) {
        uint64_t first8, next8;
        std::memcpy(&first8, word.data(), 8);
        std::memcpy(&next8, word.data() + 8, 8);
        f->probe = lookup_->prepare(word, first8, next8);
      } else {
        f->probe = lookup_->prepare(word);
      }
    }
    return found;
  }
  // bytes with how far memory may be read behind them: for bytes of the
  // piece being converted as far as behind the piece, for any others (a held
  // word) none.
  PaddedView padded(std::string_view bytes) const {
    const auto at = reinterpret_cast<uintptr_t>(bytes.data());
    const auto piece = reinterpret_cast<uintptr_t>(piece_.data());
    return at - piece < piece_.size() ? piece_.part(bytes) : PaddedView::exact(bytes);
  }
  // Follows the double-byte characters of a Shift-JIS text through bytes.
  template <bool kFollow = kFollowText>
  void track(std::string_view bytes) {
    if (!kFollow || glued_ == GluedWords::kLookedUp) return;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
      if (!after_lead_) {
        // No byte below 0x80 begins a character: ASCII runs are passed over.
        for (uint64_t eight; end - p >= 8; p += 8) {
          std::memcpy(&eight, p, 8);
          if (eight & 0x8080808080808080ull) break;
        }
        while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
        if (p == end) break;
      }
      // A lead byte takes the byte behind it, whatever it is, as the
      // formats' writers and the viewer take it.
      after_lead_ = !after_lead_ && is_sjis_lead(static_cast<unsigned char>(*p));
      ++p;
    }
  }
  // Gives out bytes of the piece between its words, their tabs expanded
  // when the piece's tabs were left in.
  template <bool kFollow = kFollowText>
  void put_gap(std::string_view bytes) {
    if (tab_column_ == LineReader::kNoTab) return put_other<kFollow>(bytes);
    if (put_short_gap<kFollow>(bytes)) return;
    const size_t column =
        tab_column_ + static_cast<size_t>(bytes.data() - piece_.data()) + tab_extra_;
    expanded_gap_.clear();
    const size_t behind = expand_tabs(bytes, column, &expanded_gap_);
    tab_extra_ += behind - column - bytes.size();
    put_other<kFollow>(expanded_gap_);
  }
  // put_gap() for a gap of up to kShortGap bytes, where kShortGapReadable
  // bytes may be read from its start (most gaps), by the short-gap kernel,
  // which expands it where its bytes go out when the sink has room for them.
  // Returns false for any other gap.
  template <bool kFollow = kFollowText>
  bool put_short_gap(std::string_view bytes) {
    if (bytes.size() > kShortGap || !piece_.readable(bytes.data(), kShortGapReadable)) {
      return false;
    }
    alignas(16) char scratch[kShortGapRoom<kTabWidth>];
    char* const room = kFollow ? nullptr : sink_->room(sizeof scratch);
    char* const expanded = room ? room : scratch;
    const size_t column =
        tab_column_ + static_cast<size_t>(bytes.data() - piece_.data()) + tab_extra_;
    const size_t expanded_size =
        kernel::expand_short_gap<kTabWidth>(bytes.data(), bytes.size(), column, expanded);
    tab_extra_ += expanded_size - bytes.size();
    if (room) {
      sink_->commit(expanded_size);
    } else {
      put_other<kFollow>(PaddedView(std::string_view(scratch, expanded_size), std::end(scratch)));
    }
    return true;
  }
  template <bool kFollow = kFollowText>
  void put_other(std::string_view bytes) {
    if (!bytes.empty()) put_other<kFollow>(padded(bytes));
  }
  template <bool kFollow = kFollowText>
  void put_other(PaddedView bytes) {
    if (bytes.size() == 0) return;
    track<kFollow>(bytes.bytes());
    // An ASCII byte at the end ends no letter beyond ASCII.
    if (kFollow && utf8_ && static_cast<unsigned char>(bytes.bytes().back()) < 0x80) {
      after_letter_ = false;
    } else if (kFollow && utf8_) {
      const char32_t last = last_utf8_character(bytes.bytes());
      after_letter_ = last != 0 && is_word_letter_beyond_ascii(last);
    }
    sink_->other(bytes);
  }
  // Whether a letter beyond ASCII stands at the text from at to end, right
  // behind a word (a character cut by the end of the piece counts as none).
  template <bool kFollow = kFollowText>
  bool letter_beside(const char* at, const char* end) const {
    if (!kFollow || !utf8_ || at == end || static_cast<unsigned char>(*at) < 0x80) return false;
    const char32_t next = first_utf8_character(std::string_view(at, static_cast<size_t>(end - at)));
    return next != 0 && is_word_letter_beyond_ascii(next);
  }
  // Gives the sink the word with its rendering, when the dictionary knows it.
  // glued: the word begins on the second byte of a double-byte character;
  // letter_behind: a letter beyond ASCII follows it.
  // probe, when given, is the word's look-up under way.
  template <bool kFollow = kFollowText>
  void put_word(std::string_view word, bool glued, bool letter_behind,
                const LookupTable::Probe* probe = nullptr) {
    // In a UTF-8 text, résumé holds no word r or sum.
    if (kFollow && (letter_behind || (utf8_ && after_letter_))) {
      put_other(word);
      after_letter_ = true;
      return;
    }
    // A held word may begin with a digit: it is no word, and is never looked
    // up; nor is its digit a double-byte character's second byte, which is
    // never one.
    if (letter_slot(static_cast<unsigned char>(word[0]) | 0x20) < 0) {
      put_other(word);
      return;
    }
    if (kFollow && glued && glued_ == GluedWords::kSplit) {
      put_other(word.substr(0, 1));
      word.remove_prefix(1);
      glued = false;
      probe = nullptr;
      if (word.empty()) return;
      // The rest may begin with a digit too.
      if (letter_slot(static_cast<unsigned char>(word[0]) | 0x20) < 0) {
        put_other(word);
        return;
      }
    }
    if constexpr (kFollow) {
      track(word);
      after_letter_ = false;
    }
    const std::optional<std::string_view> rendering =
        probe ? lookup_->find(word, *probe) : lookup_->find(word);
    // A word too long for any reader is listed by its first bytes, as a held
    // one is, however the text came in pieces.
    if (tally_ && !(kFollow && glued)) {
      tally_->add(word.substr(0, held_limit() + 1), rendering.has_value());
    }
    const std::string_view* const found = rendering ? &*rendering : nullptr;
    const PaddedView written = rendering ? lookup_->padded(*rendering) : padded(word);
    // A sink that may keep a found word as it stands gets the word's bytes too.
    if constexpr (requires { sink_->word(word, found, written, written); }) {
      sink_->word(word, found, written, padded(word));
    } else {
      sink_->word(word, found, written);
    }
  }
  // The longest word kept whole while it runs on into the next piece.
  size_t held_limit() const { return std::max(lookup_->longest_word(), kLongestWord); }
  // Takes a word that runs on into the next piece.
  void hold(std::string_view part) {
    if (held_out_) {
      put_other(part);
      return;
    }
    if (held_.empty()) {
      held_glued_ = after_lead_;
      held_after_letter_ = utf8_ && after_letter_;
    }
    held_.append(part);
    // A word longer than every entry cannot be found, so it need not be kept
    // whole once it is longer than any word a reader looks up: beyond that it
    // goes out as plain text, so that memory stays bounded.
    if (held_.size() > held_limit()) {
      if (tally_ && !held_glued_ && letter_slot(static_cast<unsigned char>(held_[0]) | 0x20) >= 0) {
        tally_->add(std::string_view(held_).substr(0, held_limit() + 1), false);
      }
      put_other(held_);
      held_.clear();
      held_out_ = true;
    }
  }
  // Gives the sink the held word, now that it has ended (the text from at to
  // end follows it), and holds nothing.
  void put_held(const char* at, const char* end) {
    after_letter_ = held_after_letter_;
    if (!held_out_) put_word(held_, held_glued_, letter_beside(at, end));
    held_.clear();
    held_out_ = false;
  }

  const LookupTable* lookup_;
  Sink* sink_;
  WordTally* tally_;
  GluedWords glued_;
  bool after_lead_ = false;  // the last byte given out is a lead byte still waiting for its trail
  bool held_glued_ = false;  // the held word begins on a trail byte
  bool utf8_;
  bool after_letter_ = false;                 // the last byte given out ends a letter beyond ASCII
  bool held_after_letter_ = false;            // the held word stands right behind one
  std::string held_;                          // the beginning of a word that the end of a piece cut
  PaddedView piece_ = PaddedView::exact({});  // the piece being converted
  size_t tab_column_ = LineReader::kNoTab;    // of the piece, when its tabs are left in
  size_t tab_extra_ = 0;      // columns that the piece's tabs given out so far added to their bytes
  std::string expanded_gap_;  // a gap expanded the plain way
  std::array<FoundWord, 32> batch_;
  bool held_out_ = false;  // that word was too long for the dictionary and went out as it stood
};

// Converts the first w lines that lines delivers into sink, one output line
// per input line, while out (where the sink writes) takes it. Returns the
// number of lines converted.
template <typename Sink>
size_t convert_lines(LineReader* lines, size_t w, const LookupTable& lookup, Sink* sink,
                     const OutputStream& out, WordTally* tally, ProgressCount* progress,
                     GluedWords glued = GluedWords::kLookedUp, bool utf8 = false) {
  auto run = [&](auto& converter) {
    std::string_view piece;
    size_t l = 0;
    bool line_start = true;
    while (l < w && out.ok() && lines->next(&piece)) {
      if (line_start) progress->tick(l);
      line_start = converter.convert(lines->padded_piece(), lines->tab_column());
      if (line_start) ++l;
    }
    sink->finish();
    progress->finish(l);
    return l;
  };
  if (glued == GluedWords::kLookedUp && !utf8) {
    LineConverter<Sink, false> converter(&lookup, sink, tally);
    return run(converter);
  }
  LineConverter<Sink, true> converter(&lookup, sink, tally, glued, utf8);
  return run(converter);
}

}  // namespace kvt
