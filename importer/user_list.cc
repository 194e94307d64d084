#include "importer/user_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <functional>
#include <iterator>
#include <thread>

#include "common/console.h"
#include "common/dictionary.h"
#include "common/sjis.h"
#include "common/unique_fd.h"
#include "common/utf8.h"
#include "importer/dictd_reader.h"
#include "importer/entry_word.h"
#include "importer/first_rendering.h"
#include "importer/list_encoding.h"
#include "importer/list_formats.h"
#include "importer/stardict_reader.h"
#include "importer/text_lines.h"

namespace kvt {
namespace {

// The byte that ends the text of a DOS text file: nothing behind it is read.
constexpr char kCtrlZ = '\x1a';
// The size of the blocks a list file is read in.
constexpr size_t kListBlock = 1 << 20;
// How many bytes of a refused line's word the summary shows.
constexpr size_t kShownBytes = 24;

std::string lower(std::string_view name) {
  std::string s(name);
  std::transform(s.begin(), s.end(), s.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return s;
}

// The length of the character at text[i] in the list's encoding, 0 when no
// character begins there.
size_t char_length_at(std::string_view text, size_t i, bool utf8) {
  if (utf8) return utf8_length_at(text, i);
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) return 1;
  return is_sjis_lead(c) && i + 1 < text.size() &&
                 is_sjis_trail(static_cast<unsigned char>(text[i + 1]))
             ? 2
             : 0;
}

// A shortened form of text (in the list's encoding) to show in the summary,
// in UTF-8 as the user wrote it, letters that Shift-JIS lacks included:
// control characters (C0, DEL and, in UTF-8, C1), and bytes that begin no
// character, become '?'.
std::string shown_text(std::string_view text, bool utf8, const Recoder& sjis_to_utf8) {
  size_t keep = 0;
  while (keep < text.size()) {
    const size_t n = std::max<size_t>(char_length_at(text, keep, utf8), 1);
    if (keep + n > kShownBytes) break;
    keep += n;
  }
  std::string shown;
  for (size_t i = 0; i < keep;) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = char_length_at(text, i, utf8);
    const bool c1 = utf8 && n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (n == 0 || c < 0x20 || c == 0x7F || c1) {
      shown.push_back('?');
      i += c1 ? n : 1;
    } else {
      shown.append(text, i, n);
      i += n;
    }
  }
  if (!utf8) shown = sjis_to_utf8.convert(shown, "?");
  return keep < text.size() ? shown + "..." : shown;
}

// Why Japanese (valid UTF-8) has no exact Shift-JIS form: its first character without one.
std::string missing_sjis(std::string_view japanese, const Recoder& to_sjis) {
  for (size_t i = 0; i < japanese.size();) {
    const size_t at = i;
    const char32_t code = next_code_point(japanese, &i);
    bool exact = true;
    to_sjis.convert(japanese.substr(at, i - at), "?", &exact);
    if (!exact) return strprintf("no Shift-JIS form for U+%04X", static_cast<unsigned>(code));
  }
  return "no Shift-JIS form";
}

// The kind of refusal of list named kind, added behind the others when it is new.
RefusalKind& kind_of(UserList* list, const std::string& kind) {
  auto found = std::find_if(list->refused.begin(), list->refused.end(),
                            [&kind](const RefusalKind& k) { return k.reason == kind; });
  if (found != list->refused.end()) return *found;
  list->refused.push_back({kind, 0, {}});
  return list->refused.back();
}

// Keeps refusal among the named lines of its kind while it has room.
void keep_example(UserList* list, RefusalKind* kind, ListRefusal refusal) {
  if (kind->examples.size() >= kRefusalExamples) return;
  kind->examples.push_back(list->refusals.size());
  list->refusals.push_back(std::move(refusal));
}

// Takes the CR off the end of *line; false for a comment or a blank line.
bool holds_content(std::string_view* line) {
  if (line->ends_with('\r')) line->remove_suffix(1);
  return !line->starts_with('#') && !trim_field(*line).empty();
}

class ListReader {
 public:
  ListReader(ListFormat format, bool utf8, UserList* list)
      : format_(format),
        utf8_(utf8),
        list_(list),
        to_sjis_("UTF-8", "CP932"),
        to_utf8_("CP932", "UTF-8") {}

  // Reads on into another list.
  void retarget(UserList* list) { list_ = list; }

  void read_line(size_t number, std::string_view line) {
    if (!holds_content(&line)) return;
    const LineFormat& format = line_format(format_);
    const LineFields fields = format.split(line, utf8_);
    if (!fields.broken.empty()) return refuse(number, trim_field(line), fields.broken);
    if (!fields.separated) {
      return refuse(number, trim_field(fields.word), std::string(format.no_separator));
    }
    take(number, trim_field(fields.word), fields.japanese, format.definition);
  }

  // Makes an entry of word and its Japanese, or counts or refuses it; a
  // definition gives its first rendering.
  void take(size_t number, std::string_view written, std::string_view japanese, bool definition) {
    std::string english(written);
    lower_ascii(&english);
    if (!is_entry_word(english) && !is_phrase_key(english)) {
      const bool digit_first = !english.empty() && english[0] >= '0' && english[0] <= '9' &&
                               is_entry_word("a" + english.substr(1));
      return refuse(
          number, written,
          digit_first ? "begins with a digit, so it is never looked up" : "not a single word");
    }
    // Dictionaries give each sense a line of its own, the first sense first.
    if (definition && !list_->entries.empty() && list_->entries.back().english == english) {
      ++list_->later_senses;
      return;
    }
    std::string_view meaning = trim_field(japanese);
    if (meaning.empty()) {
      ++list_->not_filled_in;
      return;
    }
    std::string rendering;
    if (definition) {
      if (!utf8_ && !sjis_or_refuse(number, written, meaning)) return;
      rendering =
          first_rendering(utf8_ ? meaning : std::string_view(to_utf8_.convert(meaning, "?")));
      if (rendering.empty()) return refuse(number, written, "no rendering in the definition");
      if (!utf8_) rendering = to_sjis_.convert(rendering, "?");
      meaning = rendering;
    }
    if (std::any_of(meaning.begin(), meaning.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
      return refuse(number, written, "the Japanese holds a control character");
    }
    if (meaning.find(':') != std::string_view::npos) {
      return refuse(number, written, "the Japanese holds a colon");
    }
    std::string sjis;
    if (utf8_) {
      bool exact = true;
      sjis = to_sjis_.convert(meaning, "?", &exact);
      if (!exact) {
        return refuse(number, written, "no Shift-JIS form", missing_sjis(meaning, to_sjis_));
      }
    } else {
      if (!sjis_or_refuse(number, written, meaning)) return;
      sjis = meaning;
    }
    const size_t length = english.size() + 1 + sjis.size();
    if (length > kMaxEntryLine) {
      return refuse(
          number, written, "too long for an entry line",
          strprintf("too long for an entry line (%zu bytes of %zu)", length, kMaxEntryLine));
    }
    const int header = header_letter(english + ":" + sjis);
    if (header >= 0) {
      return refuse(number, written, "reads as a section header",
                    strprintf("ends in \"%c=\", which reads as a section header", 'A' + header));
    }
    // A copy, not the converted string itself: that holds the room the
    // conversion reserved, many times its length over millions of entries.
    list_->entries.push_back({std::move(english), std::string(sjis)});
  }

 private:
  // Whether text is Shift-JIS; refuses the line when it is not.
  bool sjis_or_refuse(size_t number, std::string_view written, std::string_view text) {
    const size_t bad = first_non_sjis(text);
    if (bad == std::string_view::npos) return true;
    refuse(number, written, "no Shift-JIS text",
           strprintf("byte 0x%02X is no Shift-JIS",
                     static_cast<unsigned>(static_cast<unsigned char>(text[bad]))));
    return false;
  }

  // Refuses a line for a reason of the given kind; reason says more when given.
  void refuse(size_t number, std::string_view written, std::string kind, std::string reason = "") {
    RefusalKind& found = kind_of(list_, kind);
    ++found.count;
    if (found.examples.size() >= kRefusalExamples) return;
    keep_example(list_, &found,
                 {number, shown_text(written, utf8_, to_utf8_),
                  reason.empty() ? std::move(kind) : std::move(reason)});
  }

  ListFormat format_;
  bool utf8_;
  UserList* list_;
  Recoder to_sjis_;
  Recoder to_utf8_;
};

// A run of whole lines of a list, read on a thread of its own into a list of
// its own. Its head, the lines up to and including the first that gives an
// entry (all of them when none does), is read again on the list itself
// behind the runs before it, as only there is it known whether a line of a
// definition format repeats the word of the entry before it. The lines
// behind the head were compared with the head's entry, which stands last
// behind the head in either case: it was taken, or it repeated the word of
// the entry before it.
struct ListRun {
  std::string_view text;
  size_t first_line = 0;  // the number of its first line
  size_t lines = 0;       // as many as it may hold: its line ends and one
  std::string_view head;
  UserList body;  // entries[0] is the head's entry when the head gave one
  std::exception_ptr failed;
};

void read_run(ListRun* run, ListFormat format, bool utf8) {
  UserList head;
  ListReader reader(format, utf8, &head);
  run->body.entries.reserve(run->lines);
  size_t number = run->first_line;
  run->head = run->text;
  std::string_view rest = run->text;
  std::string_view line;
  while (take_line(&rest, &line)) {
    reader.read_line(number++, line);
    if (!head.entries.empty() && run->body.entries.empty()) {
      run->head = run->text.substr(0, run->text.size() - rest.size());
      run->body.entries.push_back(std::move(head.entries.back()));
      reader.retarget(&run->body);
    }
  }
}

// Adds what the lines of body gave to list, behind what it holds: its
// entries from the first on, its counts, and its refused lines, the named
// ones in line order while their kinds have room.
void append_body(UserList* list, UserList* body, size_t first) {
  list->entries.insert(list->entries.end(), std::make_move_iterator(body->entries.begin() + first),
                       std::make_move_iterator(body->entries.end()));
  list->not_filled_in += body->not_filled_in;
  list->later_senses += body->later_senses;
  std::vector<std::pair<size_t, const RefusalKind*>> named;
  for (const RefusalKind& kind : body->refused) {
    for (size_t example : kind.examples) named.emplace_back(example, &kind);
  }
  std::sort(named.begin(), named.end());
  for (const auto& [example, kind] : named) {
    keep_example(list, &kind_of(list, kind->reason), std::move(body->refusals[example]));
  }
  for (const RefusalKind& kind : body->refused) kind_of(list, kind.reason).count += kind.count;
}

// Cuts the bytes of a list, which come in pieces, into lines (UTF-16 decoded
// to UTF-8 first, and a Ctrl-Z ending the text as in every DOS text file) and
// reads them, the format decided at the first line with a word unless named.
// Whole lines are gathered into batches, and each batch is cut into runs of
// at least run_bytes that are read side by side (ListRun).
class LineFeed {
 public:
  LineFeed(ListFormat format, ListEncoding encoding, size_t run_bytes, UserList* list)
      : format_(format),
        encoding_(encoding),
        run_bytes_(std::max<size_t>(run_bytes, 1)),
        batch_bytes_(kRunsPerBatch * run_bytes_),
        list_(list) {
    if (format_ != ListFormat::kDetect) start();
  }

  void feed(std::string_view bytes) {
    if (ended_) return;
    if (!utf16()) return lines(bytes);
    std::string units = held_ + std::string(bytes);
    size_t whole = units.size() & ~size_t{1};
    // A high surrogate waits for its low one.
    if (whole >= 2) {
      const auto a = static_cast<unsigned char>(units[whole - 2]);
      const auto b = static_cast<unsigned char>(units[whole - 1]);
      const unsigned high = encoding_ == ListEncoding::kUtf16Be ? a : b;
      if (high >= 0xD8 && high <= 0xDB) whole -= 2;
    }
    held_ = units.substr(whole);
    lines(utf16_to_utf8(std::string_view(units).substr(0, whole),
                        encoding_ == ListEncoding::kUtf16Be));
  }

  void finish() {
    if (utf16() && !ended_) lines(utf16_to_utf8(held_, encoding_ == ListEncoding::kUtf16Be));
    batch_.append(partial_);
    read_batch();
    if (format_ == ListFormat::kDetect) list_->format = ListFormat::kTab;
  }

 private:
  // A batch holds this many runs of the least length, so that every thread has one.
  static constexpr size_t kRunsPerBatch = 64;

  bool utf16() const {
    return encoding_ == ListEncoding::kUtf16Le || encoding_ == ListEncoding::kUtf16Be;
  }
  bool utf8() const { return encoding_ != ListEncoding::kShiftJis; }
  void start() {
    list_->format = format_;
    reader_.emplace(format_, utf8(), list_);
  }
  void lines(std::string_view text) {
    const size_t end = text.find(kCtrlZ);
    if (end != std::string_view::npos) {
      text = text.substr(0, end);
      ended_ = true;
    }
    const size_t last = text.rfind('\n');
    if (last == std::string_view::npos) {
      partial_.append(text);
      return;
    }
    batch_.append(partial_);
    batch_.append(text.substr(0, last + 1));
    partial_.assign(text.substr(last + 1));
    if (batch_.size() >= batch_bytes_) read_batch();
  }
  // Decides the format at the batch's first line with a word, when it is
  // not decided yet; false when it holds none.
  bool decide_format() {
    if (format_ != ListFormat::kDetect) return true;
    std::string_view rest = batch_;
    std::string_view line;
    while (take_line(&rest, &line)) {
      if (!holds_content(&line)) continue;
      format_ = detect_line_format(line);
      start();
      return true;
    }
    return false;
  }
  // Reads the lines gathered, the last one with or without its line end.
  void read_batch() {
    const std::string_view text = batch_;
    const size_t count = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) +
                         (!text.empty() && !text.ends_with('\n') ? 1 : 0);
    if (decide_format()) read_runs(cut_runs(text));
    number_ += count;
    batch_.clear();
  }
  std::vector<ListRun> cut_runs(std::string_view text) const {
    const size_t threads = std::max<size_t>(std::thread::hardware_concurrency(), 1);
    const size_t length = std::max(run_bytes_, text.size() / threads + 1);
    std::vector<ListRun> runs;
    size_t first_line = number_ + 1;
    for (size_t at = 0; at < text.size();) {
      size_t end = at + length >= text.size() ? text.size() : text.find('\n', at + length - 1);
      end = end >= text.size() ? text.size() : end + 1;
      const auto lines =
          static_cast<size_t>(std::count(text.begin() + at, text.begin() + end, '\n'));
      runs.push_back({text.substr(at, end - at), first_line, lines + 1, {}, {}, {}});
      first_line += lines;
      at = end;
    }
    return runs;
  }
  void read_runs(std::vector<ListRun> runs) {
    std::vector<std::thread> threads;
    for (size_t i = 1; i < runs.size(); ++i) {
      threads.emplace_back([this, run = &runs[i]] { read_guarded(run); });
    }
    if (!runs.empty()) read_guarded(&runs[0]);
    for (std::thread& t : threads) t.join();
    for (ListRun& run : runs) {
      if (run.failed) std::rethrow_exception(run.failed);
      size_t number = run.first_line;
      std::string_view head = run.head;
      std::string_view line;
      while (take_line(&head, &line)) reader_->read_line(number++, line);
      append_body(list_, &run.body, run.body.entries.empty() ? 0 : 1);
    }
  }
  void read_guarded(ListRun* run) const {
    try {
      read_run(run, format_, utf8());
    } catch (...) {
      run->failed = std::current_exception();
    }
  }

  ListFormat format_;
  ListEncoding encoding_;
  const size_t run_bytes_;
  const size_t batch_bytes_;
  UserList* list_;
  std::optional<ListReader> reader_;
  std::string held_;     // UTF-16 bytes that wait for the rest of their character
  std::string partial_;  // a line that the next piece goes on with
  std::string batch_;    // whole lines not read yet
  size_t number_ = 0;    // the lines read
  bool ended_ = false;   // a Ctrl-Z has ended the text
};

// Hands every piece of a list's bytes, in order, to a visitor.
using Pieces = std::function<Status(const std::function<void(std::string_view)>&)>;

// The pieces of a list held whole: one.
Pieces whole(std::string_view bytes) {
  return [bytes](const std::function<void(std::string_view)>& visit) {
    visit(bytes);
    return Status();
  };
}

// Reads what the open fd gives, to its end, into *bytes.
Status read_stream(int fd, const std::string& path, std::string* bytes) {
  std::string block(kListBlock, '\0');
  for (;;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::from_errno("cannot read", path);
    if (n == 0) return Status();
    bytes->append(block.data(), static_cast<size_t>(n));
  }
}

// Reads a list that comes in pieces: one pass finds its mark, its encoding
// (when neither is named, UTF-8 and Shift-JIS checks of the whole) and its
// number of lines, the next reads its lines. A list that is neither valid
// UTF-8 nor valid Shift-JIS is an error naming path, and gives no entries.
Status read_pieces(const std::string& path, const Pieces& pieces, ListFormat format,
                   ListEncoding encoding, size_t run_bytes, UserList* list) {
  *list = UserList();
  EncodingSniffer sniffer(encoding);
  Status status = pieces([&sniffer](std::string_view piece) { sniffer.feed(piece); });
  if (!status.ok()) return status;
  status = sniffer.finish(path);
  if (!status.ok()) return status;
  list->encoding = sniffer.encoding();
  list->decided = sniffer.decided();
  list->entries.reserve(sniffer.lines());
  LineFeed feed(format, sniffer.encoding(), run_bytes, list);
  size_t skip = sniffer.mark_length();
  status = pieces([&](std::string_view piece) {
    const size_t skipped = std::min(skip, piece.size());
    skip -= skipped;
    feed.feed(piece.substr(skipped));
  });
  if (!status.ok()) return status;
  feed.finish();
  return {};
}

}  // namespace

std::optional<ListFormat> list_format_named(std::string_view name) {
  const std::string n = lower(name);
  if (const LineFormat* line = line_format_named(n)) return line->format;
  if (n == "stardict") return ListFormat::kStarDict;
  if (n == "dictd") return ListFormat::kDictd;
  return std::nullopt;
}

std::string_view list_encoding_name(ListEncoding encoding) {
  switch (encoding) {
    case ListEncoding::kUtf8:
      return "UTF-8";
    case ListEncoding::kUtf16Le:
      return "UTF-16LE";
    case ListEncoding::kUtf16Be:
      return "UTF-16BE";
    case ListEncoding::kShiftJis:
      return "Shift-JIS";
    default:
      return "";
  }
}

std::optional<ListEncoding> list_encoding_named(std::string_view name) {
  const std::string n = lower(name);
  if (n == "utf-8" || n == "utf8") return ListEncoding::kUtf8;
  if (n == "utf-16le") return ListEncoding::kUtf16Le;
  if (n == "utf-16be") return ListEncoding::kUtf16Be;
  if (n == "shift-jis" || n == "shift_jis" || n == "sjis" || n == "cp932") {
    return ListEncoding::kShiftJis;
  }
  return std::nullopt;
}

UserList read_user_list(std::string_view bytes, ListFormat format, ListEncoding encoding,
                        size_t block, size_t run_bytes) {
  UserList list;
  block = std::max<size_t>(block, 1);
  read_pieces(
      "",
      [bytes, block](const std::function<void(std::string_view)>& visit) {
        for (size_t at = 0; at < bytes.size(); at += block) visit(bytes.substr(at, block));
        return Status();
      },
      format, encoding, run_bytes, &list);
  return list;
}

size_t UserList::refused_lines() const {
  size_t n = 0;
  for (const RefusalKind& kind : refused) n += kind.count;
  return n;
}

namespace {

// Whether every text is valid UTF-8.
template <typename Texts, typename Text>
bool all_utf8(const Texts& texts, Text text) {
  return std::all_of(texts.begin(), texts.end(), [&](const auto& t) { return is_utf8(text(t)); });
}

// Whether every text is ASCII.
template <typename Texts, typename Text>
bool all_ascii(const Texts& texts, Text text) {
  return std::all_of(texts.begin(), texts.end(), [&](const auto& t) {
    const std::string_view s = text(t);
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  });
}

// The list of a dictionary's words and their definitions, in the encoding
// named or, by default, UTF-8 when all of them are valid UTF-8, else Shift-JIS.
template <typename Words, typename Word, typename Definition>
Status read_words(const std::string& path, const Words& words, Word word, Definition definition,
                  ListEncoding encoding, UserList* list) {
  if (encoding == ListEncoding::kUtf16Le || encoding == ListEncoding::kUtf16Be) {
    return Status::error("cannot read", path, "a dictionary file is no UTF-16 text");
  }
  if (encoding == ListEncoding::kDetect) {
    encoding = all_utf8(words, word) && all_utf8(words, definition) ? ListEncoding::kUtf8
                                                                    : ListEncoding::kShiftJis;
    list->decided = !all_ascii(words, word) || !all_ascii(words, definition);
  }
  list->encoding = encoding;
  list->entries.reserve(words.size());
  ListReader reader(list->format, encoding == ListEncoding::kUtf8, list);
  size_t number = 0;
  for (const auto& w : words) reader.take(++number, trim_field(word(w)), definition(w), true);
  return {};
}

// The definition in a dictd body: the first line with text behind the
// headword's own, its sense number dropped.
std::string_view dictd_definition(std::string_view body, std::string_view headword) {
  std::string_view line;
  bool first = true;
  while (take_line(&body, &line)) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view text = trim_field(line);
    const bool own = first && lower(text.substr(0, headword.size())) == lower(headword) &&
                     (text.size() == headword.size() || text[headword.size()] == ' ');
    first = false;
    if (own || text.empty()) continue;
    const size_t digits = text.find_first_not_of("0123456789");
    if (digits > 0 && digits != std::string_view::npos && text.substr(digits).starts_with(". ")) {
      return trim_field(text.substr(digits + 2));
    }
    return text;
  }
  return {};
}

Status read_dictd_list(const std::string& path, ListEncoding encoding, UserList* list) {
  DictdDatabase db;
  std::string err;
  if (!db.open(path, &err)) return Status::error("", "", err);
  std::vector<std::pair<std::string_view, std::string_view>> words;
  for (const DictdEntry& e : db.entries()) {
    if (is_dictd_meta_headword(e.headword)) continue;
    words.emplace_back(e.headword, dictd_definition(db.body(e), e.headword));
  }
  return read_words(
      path, words, [](const auto& w) { return w.first; }, [](const auto& w) { return w.second; },
      encoding, list);
}

Status read_stardict_list(const std::string& path, ListEncoding encoding, UserList* list) {
  std::vector<StarDictWord> words;
  Status status = read_stardict(stardict_stem(path), &words);
  if (!status.ok()) return status;
  return read_words(
      path, words, [](const StarDictWord& w) { return std::string_view(w.word); },
      [](const StarDictWord& w) { return std::string_view(w.definition); }, encoding, list);
}

}  // namespace

Status read_user_list_file(const std::string& path, ListFormat format, ListEncoding encoding,
                           UserList* list) {
  // Every list is read through both converters of ListReader.
  for (const Recoder& way : {Recoder("UTF-8", "CP932"), Recoder("CP932", "UTF-8")}) {
    if (!way.ok()) return Status::error("cannot read", path, way.status().cause());
  }
  if (format == ListFormat::kDetect) {
    if (!stardict_stem(path).empty()) format = ListFormat::kStarDict;
    if (path.ends_with(".index")) format = ListFormat::kDictd;
  }
  if (format == ListFormat::kStarDict || format == ListFormat::kDictd) {
    *list = UserList();
    list->format = format;
    if (format == ListFormat::kDictd) return read_dictd_list(path, encoding, list);
    if (stardict_stem(path).empty()) {
      return Status::error("cannot read", path,
                           "a StarDict dictionary is named by its .ifo, .idx or .dict file");
    }
    return read_stardict_list(path, encoding, list);
  }
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return Status::from_errno("cannot open", path);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return Status::from_errno("cannot read", path);
  // A pipe or a terminal can be read once only: it is held whole for the two passes.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    std::string bytes;
    Status status = read_stream(fd.get(), path, &bytes);
    if (!status.ok()) return status;
    return read_pieces(path, whole(bytes), format, encoding, kListRunBytes, list);
  }
  // A block at a time: a list of millions of lines is never held whole.
  std::string block(kListBlock, '\0');
  return read_pieces(
      path,
      [&](const std::function<void(std::string_view)>& visit) {
        for (off_t at = 0;;) {
          const ssize_t n = ::pread(fd.get(), block.data(), block.size(), at);
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) return Status::from_errno("cannot read", path);
          if (n == 0) return Status();
          visit(std::string_view(block.data(), static_cast<size_t>(n)));
          at += n;
        }
      },
      format, encoding, kListRunBytes, list);
}

}  // namespace kvt
