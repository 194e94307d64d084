// kvtimport: builds the dictionary KVT.DIC and its index KVT.IDX from dictd
// English-Japanese databases, with the inflected forms of every word, and
// from the user's own word lists.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/console.h"
#include "common/dictionary.h"
#include "common/dictionary_file.h"
#include "common/dos_text.h"
#include "common/known_words.h"
#include "common/letter_index.h"
#include "common/lookup_table.h"
#include "common/regular_file.h"
#include "common/sjis.h"
#include "common/status.h"
#include "common/unique_fd.h"
#include "common/version.h"
#include "importer/common_glosses.h"
#include "importer/dictd_reader.h"
#include "importer/entry_builder.h"
#include "importer/gzip_file.h"
#include "importer/import_record.h"
#include "importer/inflection.h"
#include "importer/merge.h"
#include "importer/phrases.h"
#include "importer/rank_file.h"
#include "importer/replace_message.h"
#include "importer/section_index.h"
#include "importer/technical_senses.h"
#include "importer/user_list.h"
#include "tagger/compiled_model.h"

namespace kvt {
namespace {

constexpr std::string_view kDefaultDatabase = "/usr/share/dictd/freedict-eng-jpn.index";
// Read with the default import, when installed: how common Japanese words
// are (JMdict's tags), and EDICT, inverted to fill the gaps of the data.
constexpr std::string_view kFrequencyDatabase = "/usr/share/dictd/freedict-jpn-eng.dict.dz";
// Beside a warning that the folder of the new files could not be synced.
constexpr std::string_view kNotDurable =
    "the dictionary, its index and the record were replaced, but are not yet known to be on "
    "disk: a crash of the machine now could lose them\n";

// read_edict() takes this file as EUC-JP and converts it to UTF-8 before it is inverted.
constexpr std::string_view kEdict = "/usr/share/edict/edict";
// Words known to exist, beside WordNet's lemmas (Debian package wamerican).
constexpr std::string_view kWordList = "/usr/share/dict/american-english";
// Each name serves twice in load_lexicon(): as the ending of the file name, so "verb" gives
// index.verb, and as the part of speech handed to add_wordnet_index().
constexpr std::string_view kWordNetIndexes[] = {"noun", "verb", "adj", "adv"};
// Used when neither --wordnet nor a non-empty WNSEARCHDIR names a folder. It also decides the
// hint: a failure to load the exception lists suggests installing wordnet-base only when the
// folder is exactly this one.
constexpr std::string_view kDefaultWordNet = "/usr/share/wordnet";
// WordNet's own variable for the folder of its files, which moves the default.
constexpr const char* kWordNetVariable = "WNSEARCHDIR";
struct ExceptionFile {
  std::string_view name;
  WordClasses classes;  // of its forms
};
// load_exceptions() reads the lists in this order, so verb forms stand ahead of noun forms in its
// result. Adverbs have no class bit of their own: the forms of adv.exc carry 0 but are read like
// the others.
constexpr ExceptionFile kExceptionFiles[] = {
    {"verb.exc", kVerb}, {"noun.exc", kNoun}, {"adj.exc", kAdjective}, {"adv.exc", 0}};

constexpr std::string_view kUsage =
    "usage: kvtimport [OPTION]... [--] [FILE.index]...\n"
    "Builds the dictionary KVT.DIC and its index KVT.IDX, in the folder that the\n"
    "variable KVT names, from dictd English-Japanese databases and your own word\n"
    "lists.\n"
    "\n"
    "  (no FILE)      import /usr/share/dictd/freedict-eng-jpn.index\n"
    "                 (Debian package dict-freedict-eng-jpn); not when only\n"
    "                 lists are named. With it, each when installed: JMdict's\n"
    "                 frequency tags to choose renderings (dict-freedict-jpn-eng),\n"
    "                 EDICT read backwards for the words it lacks (edict),\n"
    "                 WordNet's index files for parts of speech and its data\n"
    "                 files for a word's commonest sense (wordnet-base)\n"
    "                 and a word list for derived words (wamerican)\n"
    "  FILE.index     import these dictd databases, the first named winning;\n"
    "                 FILE.dict.dz or FILE.dict lies beside each\n"
    "  --wordnet DIR  the folder of WordNet's exception lists (verb.exc, noun.exc,\n"
    "                 adj.exc, adv.exc) for the irregular forms; default\n"
    "                 $WNSEARCHDIR, else /usr/share/wordnet (Debian package\n"
    "                 wordnet-base); beside FILEs the default folder is used\n"
    "                 only when it holds them\n"
    "  --no-forms     import the words only, without their inflected forms\n"
    "  --list LIST    import your word list or dictionary LIST as entries of\n"
    "                 yours (repeatable, the first list named wins). With lists\n"
    "                 only, no database and no WordNet list is read: the entries\n"
    "                 of the earlier import stay as they are. LIST may be a pipe\n"
    "                 (/dev/stdin)\n"
    "  --list-format FORMAT  read every list as FORMAT:\n"
    "                 tsv       word<TAB>japanese, more columns ignored: the list\n"
    "                           that kvt --unknown writes, its Japanese filled in\n"
    "                 csv       word,japanese, a field may stand in double quotes\n"
    "                 slashes   word /// definition\n"
    "                 bullet    \x81\xa1word {part of speech} : definition\n"
    "                 stardict  a StarDict dictionary: its .ifo, .idx or .dict file\n"
    "                           named, .idx and .dict or .dict.dz beside the .ifo\n"
    "                 dictd     a dictd database FILE.index, .dict.dz or .dict beside\n"
    "                 default: stardict and dictd by the file's name, else by the\n"
    "                 first line with a word: bullet when it opens with \x81\xa1, tsv\n"
    "                 when it holds a tab, slashes when it holds ///, csv when\n"
    "                 it holds a comma, else tsv. Of a definition the first\n"
    "                 rendering is taken: the part-of-speech marks in braces, the\n"
    "                 notes in brackets and the further senses and synonyms\n"
    "                 behind \x81\x41 , ; / are left out; a line right behind an\n"
    "                 entry of the same word gives a later sense and is counted\n"
    "  --list-encoding ENC  read every list as ENC: utf-8, utf-16le, utf-16be or\n"
    "                 shift-jis; default: a byte-order mark decides, else UTF-8\n"
    "                 when the list is valid UTF-8, else Shift-JIS when it is\n"
    "                 valid Shift-JIS; the summary says which was taken\n"
    "                 --wordnet=DIR, --list=LIST, --list-format=FORMAT and\n"
    "                 --list-encoding=ENC are the same as the forms above\n"
    "  --             every later argument is a FILE, even one beginning with -\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "\n"
    "An existing dictionary keeps every line of yours: your entries stay first in\n"
    "their sections and win, and those standing outside their letter's section\n"
    "(appended behind the indexed end, or under another letter's header) move\n"
    "into it. The lines an earlier import wrote, as KVT.DIC.imported records them,\n"
    "are replaced by the new import unless you changed them. The files change only\n"
    "when the whole import succeeds.\n"
    "\n"
    "In a list, a Ctrl-Z ends the text, lines beginning with # and blank lines are\n"
    "skipped, and a line whose Japanese is empty is counted as not filled in. Its\n"
    "entries are yours: they stand ahead of the imported ones, no later import\n"
    "replaces them, and a word that your dictionary already has keeps its entry.\n"
    "The summary names the lines that cannot become an entry (a word that is no\n"
    "single word of letters and digits, a colon, no Shift-JIS form, too long for\n"
    "an 80-byte line): how many for each reason, and the first of them as\n"
    "FILE:LINE. A phrase of two to six such words, one blank between two of them\n"
    "(give up), is an entry too: kvt glosses it as one unit.\n";

// What the command line asks for. Once parse_options() has succeeded, databases is empty only when
// lists is not, and wordnet holds the folder to use even when none was named.
struct Options {
  std::vector<std::string> databases;
  std::vector<std::string> lists;
  // One format and one encoding hold for every list; when the option is repeated, the last one
  // given counts.
  ListFormat list_format = ListFormat::kDetect;
  ListEncoding list_encoding = ListEncoding::kDetect;
  std::string wordnet;
  bool named_wordnet = false;  // by --wordnet
  // Matters when forms are made: if false, a folder that lacks one of the exception lists leads to
  // regular forms only; if true, the missing list fails the import.
  bool wordnet_required = true;
  bool default_import = false;  // no FILE and no list named
  bool forms = true;
  bool help = false;
  bool version = false;
};

// The options that take a value, which may also stand behind an '=' in their argument.
constexpr std::string_view kValued[] = {"--wordnet", "--list", "--list-format", "--list-encoding"};

// Walks the arguments once from left to right and settles the defaults after the last one, because
// they depend on whether any FILE or list was named at all. It stops at the first mistake with
// *err set, so a wrong argument behind --help still ends in an error. On false, *options may be
// half filled.
bool parse_options(int argc, char** argv, Options* options, std::string* err) {
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::optional<std::string> joined;  // the value of --option=value
    // Only the first = splits, so --list=a=b.csv names the list a=b.csv. An option that takes no
    // value is left whole and ends as unknown: --no-forms=1 is refused with its =1 in the message.
    const size_t equals = arg.find('=');
    if (!options_end && arg.starts_with("--") && equals != std::string_view::npos &&
        std::find(std::begin(kValued), std::end(kValued), arg.substr(0, equals)) !=
            std::end(kValued)) {
      // The value is copied out before arg is cut down to the option's name. The tests below then
      // see the same name for both spellings.
      joined = std::string(arg.substr(equals + 1));
      arg = arg.substr(0, equals);
    }
    // The option's value: behind its '=', else the next argument; none when empty.
    auto value = [&]() -> std::optional<std::string> {
      if (joined) return joined->empty() ? std::nullopt : joined;
      if (i + 1 == argc) return std::nullopt;
      // Steps i past the value, so that the loop does not take it for an argument of its own. A
      // value may therefore begin with a dash, as in --list -words.tsv. Calling value() twice for
      // one option would swallow the argument behind it.
      return std::string(argv[++i]);
    };
    // A lone dash counts as a FILE, and so does everything behind --. The endings are tested there
    // too: words.tsv is refused even behind --, with a pointer to --list.
    if (options_end || !arg.starts_with("-") || arg == "-") {
      if (arg.ends_with(".tsv") || arg.ends_with(".csv") || arg.ends_with(".ifo")) {
        *err = "a word list is named with --list: " + std::string(arg);
        return false;
      }
      options->databases.emplace_back(arg);
    } else if (arg == "--") {
      // From here on both the splitting at = and the option tests are off, so a second -- would be
      // taken as the name of a FILE.
      options_end = true;
    } else if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else if (arg == "--version") {
      options->version = true;
    } else if (arg == "--no-forms") {
      options->forms = false;
    } else if (arg == "--wordnet") {
      const std::optional<std::string> folder = value();
      if (!folder) {
        *err = "--wordnet needs a folder";
        return false;
      }
      options->wordnet = *folder;
      // Marks the folder as the user's choice, which keeps the default below from replacing it and
      // makes a missing list an error.
      options->named_wordnet = true;
    } else if (arg == "--list" || arg == "--list-format" || arg == "--list-encoding") {
      const std::optional<std::string> given = value();
      if (!given) {
        *err = std::string(arg) + (arg == "--list" ? " needs a file" : " needs a value");
        return false;
      }
      if (arg == "--list") {
        // Repeated lists pile up in the order they were named, since the first one wins.
        options->lists.push_back(*given);
      } else if (arg == "--list-format") {
        const std::optional<ListFormat> format = list_format_named(*given);
        if (!format) {
          *err = "unknown list format " + *given + " (tsv, csv, slashes, bullet, stardict, dictd)";
          return false;
        }
        options->list_format = *format;
      } else {
        const std::optional<ListEncoding> encoding = list_encoding_named(*given);
        if (!encoding) {
          *err = "unknown list encoding " + *given + " (utf-8, utf-16le, utf-16be, shift-jis)";
          return false;
        }
        options->list_encoding = *encoding;
      }
    } else {
      *err = "unknown option " + std::string(arg);
      return false;
    }
  }
  // The default import is the installed database, unless only lists are
  // named: a user with a list of their own needs no Debian data.
  const bool default_import = options->databases.empty() && options->lists.empty();
  // The exception lists are a named source of the default import; beside
  // databases named by hand they are used when installed.
  options->wordnet_required = options->named_wordnet || default_import;
  if (!options->named_wordnet) {
    // A variable that is set but empty counts as unset.
    const char* moved = std::getenv(kWordNetVariable);
    options->wordnet = moved && *moved ? moved : kDefaultWordNet;
  }
  // The flag was worked out before this line, which makes databases non-empty: testing the vector
  // again afterwards would no longer recognise the default import.
  if (default_import) options->databases.emplace_back(kDefaultDatabase);
  options->default_import = default_import;
  return true;
}

// Answers false for every failure of stat, a folder that may not be searched as well as a missing
// file; links are followed, and folders count as existing. The loaders use it to tell a source
// that is not installed, which earns a note, from one that is there but cannot be read, which goes
// on to its reader and becomes an error.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Redraws one status line on a terminal, a few times a second at most.
class ProgressLine {
 public:
  explicit ProgressLine(Console* console) : console_(console) {}
  ~ProgressLine() { clear(); }

  void show(std::string_view what, size_t done, size_t total) {
    if (!console_->is_terminal()) return;
    auto now = std::chrono::steady_clock::now();
    // The last step is drawn even within the 100 ms pause, so that the line can reach its total.
    if (now < next_ && done != total) return;
    next_ = now + std::chrono::milliseconds(100);
    // The carriage return puts each drawing over the one before. No newline ends it, so other
    // output has to wait for clear().
    console_->print(
        strprintf("\r%.*s %zu/%zu ", static_cast<int>(what.size()), what.data(), done, total));
    shown_ = true;
  }
  // Returns to the left edge and erases to the end of the line. It does nothing when no line
  // stands, so fail(), run() and the destructor can all call it, and no escape sequence reaches an
  // output that is not a terminal.
  void clear() {
    if (!shown_) return;
    console_->print("\r\x1b[K");
    shown_ = false;
  }

 private:
  Console* console_;
  std::chrono::steady_clock::time_point next_{};
  bool shown_ = false;
};

// The dictionary being replaced, and what tells its parts apart.
struct OldDictionary {
  // Held from the read until the new files stand in place: the viewer writes
  // under this lock, so none of its entries goes into the old file while the
  // new one is made, and once it has the lock it sees that the file has been
  // replaced.
  LockedDictionary locked;
  std::optional<uint64_t> indexed_end;  // slot 26 of its index, when that is readable
  bool has_record = false;              // the record of the import that wrote it was found
  ImportRecord record;
};

// Locks and reads the dictionary at dic, the end its index idx records and
// the record of the import that wrote it.
Status read_old(const std::string& dic, const std::string& idx, const std::string& record,
                OldDictionary* old) {
  Status status = open_locked(dic, O_RDONLY, LockMode::kExclusive, &old->locked);
  if (!status.ok()) return status;
  LetterIndex index;
  if (read_index(idx, &index) == IndexRead::kOk) old->indexed_end = index[kLetters];
  UniqueFd fd;
  status = open_regular(record, O_RDONLY, &fd);
  if (!status.ok()) {
    if (errno == ENOENT) return {};  // no record: every line is the user's
    return status;
  }
  std::string bytes;
  status = read_whole(fd.get(), record, &bytes);
  if (!status.ok()) return status;
  const std::string damage = record_damage(bytes);
  if (!damage.empty()) {
    return Status::error("", "",
                         "the record of the last import, " + record + ", is damaged (" + damage +
                             "): remove it to count every line of the dictionary as yours, or "
                             "restore it from a backup");
  }
  old->record = ImportRecord(bytes);
  old->has_record = true;
  return {};
}

// "q 2, x 1": the letters with a count, in order.
std::string by_letter(const std::array<size_t, kLetters>& counts) {
  std::string out;
  for (int letter = 0; letter < kLetters; ++letter) {
    if (counts[letter] == 0) continue;
    if (!out.empty()) out += ", ";
    out += strprintf("%c %zu", 'a' + letter, counts[letter]);
  }
  return out;
}

// The summary's line on the entries moved into their sections, empty when none was.
std::string moved_line(const MergeCounts& m) {
  if (m.moved() == 0) return "";
  std::string why;
  // Adds one place that entries came from, or nothing when it has no counts. Two entries for q and
  // one for x from the tail give "tail entries: q 2, x 1"; a further place follows behind a
  // semicolon.
  auto part = [&why](std::string_view what, const std::array<size_t, kLetters>& counts) {
    std::string letters = by_letter(counts);
    if (letters.empty()) return;
    if (!why.empty()) why += "; ";
    why += std::string(what) + ": " + letters;
  };
  part("tail entries", m.moved_from_tail);
  part("entries standing under another letter's header", m.moved_from_other_section);
  part("entries before the first header", m.moved_from_before_headers);
  return strprintf("moved into their sections: %zu (%s)\n", m.moved(), why.c_str());
}

// How many refused lines of a list the summary names.
constexpr size_t kRefusalsNamed = 3;

// What the summary adds behind a list's count of entries, in brackets, before
// the lines refused: the encoding it was read in when that was decided from
// its bytes, those whose word was yours already and those not filled in,
// joined by commas. Empty when there is nothing to add.
std::string list_notes(const UserList& list, size_t already_yours) {
  std::string notes;
  auto add = [&notes](const std::string& part) { notes += (notes.empty() ? "" : ", ") + part; };
  if (list.decided) add("read as " + std::string(list_encoding_name(list.encoding)));
  if (already_yours > 0) add(strprintf("%zu already yours", already_yours));
  if (list.later_senses > 0) {
    add(strprintf("%zu later %s of a word", list.later_senses,
                  list.later_senses == 1 ? "sense" : "senses"));
  }
  if (list.not_filled_in > 0) add(strprintf("%zu not filled in", list.not_filled_in));
  return notes;
}

// The sources that only the default import reads, each when installed.
struct DebianSources {
  WordFrequency frequency;
  EnglishLexicon lexicon;
  std::unordered_map<std::string, GapFill> fills;                 // inverted EDICT
  EdictHints hints;                                               // what else EDICT gives
  std::vector<std::string> phrasal_verbs;                         // WordNet's multi-word verbs
  std::unordered_set<std::string> phrases;                        // WordNet's multi-word lemmas
  std::unordered_map<std::string, std::string> technical;         // EDICT's (comp) renderings
  std::unordered_map<std::string, CommonGlosses> common_glosses;  // EDICT's (P) entries
  CommonestSenses commonest;                                      // WordNet's first senses
};

// A source that is not installed counts as success: the note says so and *frequency stays as it
// was. Only a file that exists can make this fail.
bool load_frequency(WordFrequency* frequency, std::string* note, std::string* err) {
  const std::string path(kFrequencyDatabase);
  if (!exists(path)) {
    *note += "JMdict's frequency tags are not installed (dict-freedict-jpn-eng)\n";
    return true;
  }
  return read_frequency_file(path, frequency, err);
}

// Reads WordNet's index files and the word list, those installed; a note
// names those that are not.
bool load_lexicon(const std::string& wordnet, EnglishLexicon* lexicon,
                  std::vector<std::string>* phrasal_verbs, std::unordered_set<std::string>* phrases,
                  CommonestSenses* commonest, std::string* note, std::string* err) {
  for (std::string_view part : kWordNetIndexes) {
    const std::string path = wordnet + "/index." + std::string(part);
    if (!exists(path)) {
      *note += "WordNet's index files are not installed: the data's parts of speech only\n";
      break;
    }
    std::string text;
    if (!read_file(path, &text, err)) {
      *err = path + ": " + *err;
      return false;
    }
    lexicon->add_wordnet_index(part, text);
    std::vector<std::string> lemmas = wordnet_phrases(text);
    phrases->insert(lemmas.begin(), lemmas.end());
    if (part == "verb") *phrasal_verbs = std::move(lemmas);
    const std::string data_path = wordnet + "/data." + std::string(part);
    std::string data;
    if (exists(data_path) && !read_file(data_path, &data, err)) {
      *err = data_path + ": " + *err;
      return false;
    }
    commonest->add(part, text, data);
  }
  const std::string words(kWordList);
  if (!exists(words)) {
    *note += "the word list " + words + " is not installed (wamerican)\n";
    return true;
  }
  std::string text;
  if (!read_file(words, &text, err)) {
    *err = words + ": " + *err;
    return false;
  }
  lexicon->add_word_list(text);
  return true;
}

// EDICT in UTF-8, "" when it is not installed.
bool read_edict(std::string* utf8, std::string* note, std::string* err) {
  const std::string path(kEdict);
  if (!exists(path)) {
    *note += "EDICT is not installed (edict): no gap-fills\n";
    return true;
  }
  std::string euc;
  if (!read_file(path, &euc, err)) {
    *err = path + ": " + *err;
    return false;
  }
  const Recoder from_euc("EUC-JP", "UTF-8");
  if (!from_euc.ok()) {
    *err = Status::error("cannot read", path, from_euc.status().cause()).message();
    return false;
  }
  *utf8 = from_euc.convert(euc, "?");
  return true;
}

// Reads the sources side by side (each is a file of several megabytes to
// decode), then inverts EDICT, which needs the other two.
bool load_debian_sources(const std::string& wordnet, DebianSources* sources, std::string* note,
                         std::string* err) {
  struct Outcome {
    bool ok = true;
    std::string note, err;
  };
  Outcome frequency, lexicon, edict;
  std::thread frequency_reader(
      [&] { frequency.ok = load_frequency(&sources->frequency, &frequency.note, &frequency.err); });
  std::thread lexicon_reader([&] {
    lexicon.ok = load_lexicon(wordnet, &sources->lexicon, &sources->phrasal_verbs,
                              &sources->phrases, &sources->commonest, &lexicon.note, &lexicon.err);
  });
  std::string text;
  edict.ok = read_edict(&text, &edict.note, &edict.err);
  frequency_reader.join();
  lexicon_reader.join();
  for (const Outcome* o : {&frequency, &edict, &lexicon}) {
    *note += o->note;
    if (!o->ok) {
      *err = o->err;
      return false;
    }
  }
  if (!text.empty()) {
    // The readings that need neither the frequency nor the lexicon go on
    // beside the inversion.
    std::thread glosses_reader([&] {
      KnownWordList common;
      common.add_lines(english_ranks(), kCommonestEverydayWords);
      sources->technical = technical_renderings(text, common);
      sources->common_glosses = common_glosses(text);
    });
    sources->fills = invert_edict(text, sources->frequency, sources->lexicon, &sources->hints);
    glosses_reader.join();
  }
  return true;
}

class Importer {
 public:
  Importer() : out_(1), err_(2) {}
  int run(int argc, char** argv);

 private:
  // Puts the rank file beside the dictionary that was written; a failure is
  // a warning, since the dictionary stands.
  void put_ranks();
  int fail(std::string_view message, std::string_view hint = {}) {
    progress_.clear();
    err_.print("kvtimport: ");
    err_.print_name(message);
    err_.print("\n");
    if (!hint.empty()) err_.print(hint);
    return 1;
  }
  int fail(const Status& status, std::string_view hint = {}) {
    return fail(status.message(), hint);
  }
  // As fail, for the steps that say whether the import goes on: false.
  template <typename Failure>
  bool failed(const Failure& failure, std::string_view hint = {}) {
    fail(failure, hint);
    return false;
  }
  using Clock = std::chrono::steady_clock;
  // What an import reads before it builds its entries.
  struct Sources {
    std::vector<UserList> lists;
    std::vector<const ImportEntry*> listed;  // the entries of lists, in order
    // How many entries each list gave: its entries are let go once the
    // dictionary is written, before the word table is built.
    std::vector<size_t> list_sizes;
    std::vector<DictdDatabase> databases;
    bool forms = false;  // forms are generated: by default, from databases
    std::vector<IrregularForm> irregular;
    DebianSources debian;
    std::string note;  // the summary's notes on what was read, and later on the old dictionary
  };
  // Reads the lists, the databases, WordNet's exception lists and the Debian
  // sources that options name; false when one cannot be read, which was told.
  bool load_sources(const Options& options, Sources* sources);
  // Builds the entries of sources in *builder; false when it cannot, which was told.
  bool build_entries(const Options& options, const Sources& sources, EntryBuilder* builder);
  // Merges the entries built (or, without a database, the earlier import's)
  // and the listed ones into the dictionary, writes it with its index and
  // record, and prints the summary; returns the exit code.
  int merge_and_commit(const Options& options, const EntryBuilder& builder, Sources* sources,
                       Clock::time_point started);
  bool load_exceptions(const Options& options, std::vector<IrregularForm>* forms, std::string* note,
                       std::string* err);
  // c holds the counts of the databases read, none when only lists were named.
  void summary(const ImportCounts* c, const MergeResult& merged, const Options& options,
               const Sources& sources, double seconds);
  // One line for each list: its entries written and what became of the other
  // lines. sizes holds how many entries each list gave.
  void print_lists(const std::vector<std::string>& names, const std::vector<UserList>& lists,
                   const std::vector<size_t>& sizes, const std::vector<bool>& written);
  // When a list's note cannot name every refused line: a line for each kind
  // of reason with its count and its first lines as file:line.
  void print_refusals(const std::string& name, const UserList& list);
  // The notes behind a list's count of entries, in brackets: list_notes and
  // the lines refused, the first of them named. Nothing when there is none.
  void print_notes(const UserList& list, size_t already_yours);
  // A refused line's word, which the list holds in UTF-8, as the user wrote it.
  void print_word(std::string_view utf8) { out_.print_name(words_out_.convert(utf8, "?")); }

  Console out_;
  Console err_;
  // The words of the lists to the terminal's encoding, or to Shift-JIS where
  // Shift-JIS passes through.
  Recoder words_out_{"UTF-8", terminal_encoding().empty() ? "CP932" : terminal_encoding()};
  ProgressLine progress_{&out_};
};

bool Importer::load_exceptions(const Options& options, std::vector<IrregularForm>* forms,
                               std::string* note, std::string* err) {
  for (const auto& [name, classes] : kExceptionFiles) {
    std::string path = options.wordnet + "/" + std::string(name);
    // Optional lists count all together or not at all: one missing file drops the forms already
    // read from the others. A folder without adj.exc gives up those of verb.exc and noun.exc too.
    // When the lists are required this test is passed over, and read_exception_list() fails on the
    // missing file.
    if (!options.wordnet_required && !exists(path)) {
      forms->clear();
      *note += "WordNet's exception lists are not installed: regular forms only\n";
      return true;
    }
    if (!read_exception_list(path, classes, forms, err)) return false;
  }
  return true;
}

void Importer::summary(const ImportCounts* c, const MergeResult& merged, const Options& options,
                       const Sources& sources, double seconds) {
  const MergeCounts& m = merged.counts;
  if (c) {
    out_.print(strprintf("headwords read:          %zu\n", c->headwords));
    out_.print(strprintf("words imported:          %zu\n", c->imported));
    if (c->gap_fills > 0) {
      out_.print(strprintf("gap-fills from EDICT:    %zu\n", c->gap_fills));
    }
    if (c->derived > 0) {
      out_.print(strprintf("derived words:           %zu (-ly, un-...-ed, re-, verbs of actions)\n",
                           c->derived));
    }
    out_.print(
        strprintf("function words:          %zu (from the built-in table)\n", c->function_words));
    if (c->own_words > 0) {
      out_.print(strprintf("own words:               %zu (from the table for the Debian data)\n",
                           c->own_words));
    }
    if (c->phrases > 0) {
      out_.print(strprintf("phrases imported:        %zu (%zu forms of phrasal verbs beside)\n",
                           c->phrases, c->phrase_forms));
    }
    if (options.forms) {
      out_.print(strprintf("forms generated:         %zu (%zu irregular, %zu regular)\n",
                           c->irregular_forms + c->regular_forms, c->irregular_forms,
                           c->regular_forms));
    }
    out_.print("skipped:\n");
    out_.print(strprintf("  not a single word:     %zu (phrases, affixes, other letters)\n",
                         c->not_a_word));
    out_.print(strprintf("  no Japanese rendering: %zu\n", c->no_japanese));
    out_.print(strprintf("  not in Shift-JIS:      %zu\n", c->no_shift_jis));
    out_.print(strprintf("  too long for a line:   %zu\n", c->too_long));
    if (c->single_letters > 0) {
      out_.print(
          strprintf("  single letters:        %zu (a letter stays as it is)\n", c->single_letters));
    }
    out_.print(strprintf("  in an earlier source:  %zu\n", c->earlier_source));
    out_.print(strprintf("  word already yours:    %zu (your entry is kept)\n", m.user_has_word));
  }
  print_lists(options.lists, sources.lists, sources.list_sizes, merged.listed_written);
  if (c) {
    out_.print(strprintf("entries written:         %zu\n", m.added));
    if (m.earlier_import > 0) {
      out_.print(strprintf("earlier import's lines replaced: %zu\n", m.earlier_import));
    }
  } else if (m.added + m.user_has_word > 0) {
    out_.print(strprintf("earlier import kept:     %zu entries", m.added));
    if (m.user_has_word > 0) {
      out_.print(strprintf(" (%zu left out: the word is yours now)", m.user_has_word));
    }
    out_.print("\n");
  }
  out_.print(strprintf("your lines kept:         %zu\n", m.user_lines));
  if (m.added == 0 && std::find(merged.listed_written.begin(), merged.listed_written.end(), true) ==
                          merged.listed_written.end()) {
    out_.print(m.user_lines > 0 ? "no entry written: the dictionary holds your lines only\n"
                                : "no entry written: the dictionary holds its headers only\n");
  }
  out_.print(moved_line(m));
  if (!m.headers_added.empty()) {
    std::string headers;
    for (char letter : m.headers_added) {
      headers += std::string(headers.empty() ? "" : ", ") + letter + "=";
    }
    out_.print("missing headers added:   " + headers + "\n");
  }
  if (m.bytes_dropped > 0) {
    out_.print(strprintf("bytes behind Ctrl-Z:     %zu dropped (no program ever read them)\n",
                         m.bytes_dropped));
  }
  out_.print(sources.note);
  out_.print(strprintf("done in %.1f s\n", seconds));
}

void Importer::print_lists(const std::vector<std::string>& names,
                           const std::vector<UserList>& lists, const std::vector<size_t>& sizes,
                           const std::vector<bool>& written) {
  size_t next = 0;  // the first entry of the list in written
  for (size_t i = 0; i < lists.size(); ++i) {
    const UserList& list = lists[i];
    size_t taken = 0;
    for (size_t k = 0; k < sizes[i]; ++k) taken += written[next + k] ? 1 : 0;
    next += sizes[i];
    out_.print(i == 0 ? "your lists:              " : "                         ");
    out_.print(strprintf("%zu %s from ", taken, taken == 1 ? "entry" : "entries"));
    out_.print_name(names[i]);
    print_notes(list, sizes[i] - taken);
    out_.print("\n");
    print_refusals(names[i], list);
  }
}

void Importer::print_refusals(const std::string& name, const UserList& list) {
  if (list.refused_lines() <= kRefusalsNamed) return;
  for (const RefusalKind& kind : list.refused) {
    out_.print(strprintf("                           %zu ", kind.count) + kind.reason + ":");
    for (size_t k = 0; k < kind.examples.size(); ++k) {
      const ListRefusal& r = list.refusals[kind.examples[k]];
      out_.print(k == 0 ? " " : ", ");
      out_.print_name(name);
      out_.print(strprintf(":%zu \"", r.line));
      print_word(r.shown);
      out_.print("\"");
    }
    out_.print(kind.count > kind.examples.size() ? ", ...\n" : "\n");
  }
}

void Importer::print_notes(const UserList& list, size_t already_yours) {
  const std::string notes = list_notes(list, already_yours);
  const size_t refused = list.refused_lines();
  if (notes.empty() && refused == 0) return;
  out_.print(" (" + notes);
  if (refused > 0) {
    out_.print(strprintf("%s%zu refused: ", notes.empty() ? "" : ", ", refused));
    const size_t named = std::min(refused, kRefusalsNamed);
    for (size_t i = 0; i < named; ++i) {
      const ListRefusal& r = list.refusals[i];
      out_.print(strprintf("%sline %zu \"", i == 0 ? "" : ", ", r.line));
      print_word(r.shown);
      out_.print("\": " + r.reason);
    }
    if (refused > named) out_.print(strprintf(", %zu more", refused - named));
  }
  out_.print(")");
}

bool Importer::load_sources(const Options& options, Sources* sources) {
  sources->lists.resize(options.lists.size());
  for (size_t i = 0; i < sources->lists.size(); ++i) {
    Status status = read_user_list_file(options.lists[i], options.list_format,
                                        options.list_encoding, &sources->lists[i]);
    if (!status.ok()) return failed(status);
    for (const ImportEntry& entry : sources->lists[i].entries) sources->listed.push_back(&entry);
    sources->list_sizes.push_back(sources->lists[i].entries.size());
  }
  std::string err;
  sources->databases.resize(options.databases.size());
  for (size_t i = 0; i < sources->databases.size(); ++i) {
    const std::string& path = options.databases[i];
    if (!exists(path)) {
      return failed(Status::error("cannot open", path, "No such file or directory"),
                    path == kDefaultDatabase
                        ? "install it with: apt-get install dict-freedict-eng-jpn\n"
                        : "");
    }
    if (!sources->databases[i].open(path, &err)) return failed(err);
  }
  sources->forms = options.forms && !options.databases.empty();
  if (sources->forms && !load_exceptions(options, &sources->irregular, &sources->note, &err)) {
    return failed(err, options.wordnet == kDefaultWordNet
                           ? "install them with: apt-get install wordnet-base\n"
                           : "");
  }
  if (options.default_import &&
      !load_debian_sources(options.wordnet, &sources->debian, &sources->note, &err)) {
    return failed(err);
  }
  return true;
}

bool Importer::build_entries(const Options& options, const Sources& sources,
                             EntryBuilder* builder) {
  if (!builder->status().ok()) {
    return failed(
        Status::error("cannot make the entries of", dictionary_path(), builder->status().cause()),
        "nothing was changed\n");
  }
  const DebianSources& debian = sources.debian;
  builder->set_hints(&debian.frequency, &debian.fills, &debian.hints.adjective_endings);
  builder->set_phrase_lexicon(&debian.phrases);
  builder->set_common_glosses(&debian.common_glosses);
  builder->set_commonest_senses(&debian.commonest);
  for (const DictdDatabase& db : sources.databases) {
    builder->add_database(
        db, [&](size_t done, size_t total) { progress_.show("choosing renderings", done, total); });
  }
  builder->add_gap_fills(debian.fills);
  builder->add_action_verbs(debian.lexicon, debian.hints.action_verbs);
  builder->add_lexicon_classes(debian.lexicon);
  if (!sources.databases.empty()) builder->add_function_words();
  if (options.default_import) builder->add_own_words();
  builder->drop_phrases_read_as_words();
  if (options.default_import) builder->add_own_phrases();
  builder->add_phrasal_verbs(debian.phrasal_verbs);
  if (sources.forms) builder->add_forms(sources.irregular);
  builder->add_derivations(debian.lexicon);
  builder->add_senses(sources.irregular, debian.lexicon, debian.technical);
  progress_.clear();
  return true;
}

int Importer::merge_and_commit(const Options& options, const EntryBuilder& builder,
                               Sources* sources, Clock::time_point started) {
  const std::string dic = dictionary_path();
  const std::string idx = index_path();
  const std::string record = record_path(dic);
  std::string hint = prefix_hint();
  if (!hint.empty()) hint += "\n";
  std::string& note = sources->note;
  OldDictionary old;
  if (exists(dic)) {
    Status status = read_old(dic, idx, record, &old);
    if (!status.ok()) return fail(status, "nothing was changed\n");
    if (!old.has_record) {
      note +=
          "no record of an earlier import beside the dictionary: all its lines count as yours\n";
    }
  } else if (!hint.empty()) {
    note += hint;
  }

  // Without a database, the entries of the earlier import are written again as they stand.
  const bool from_databases = !options.databases.empty();
  std::vector<ImportEntry> standing;
  if (!from_databases) standing = standing_entries(old.locked.bytes, old.record);
  const std::vector<ImportEntry>& entries = from_databases ? builder.entries() : standing;
  MergeResult merged;
  std::string err;
  if (!merge_dictionary(old.locked.bytes, old.indexed_end, old.record, sources->listed, entries,
                        &merged, &err)) {
    return fail(Status::error("cannot import into", dic, err), "it is left as it was\n");
  }
  const std::string index_text = format_index(index_side_by_side(merged.dictionary));
  const std::string record_text = format_record(merged.written);
  const std::vector<Replacement> files = {
      {dic, merged.dictionary}, {idx, index_text}, {record, record_text}};
  ReplaceReport report;
  Status status = replace_together(files, &report);
  if (!status.ok() && !all_replaced(report))
    return fail(status, hint + failure_hint(files, report));
  if (!status.ok()) {
    err_.print("kvtimport: warning: ");
    err_.print_name(status.message());
    err_.print("\n");
    err_.print(kNotDurable);
  }
  // The word table is built from the new files as they are read back: the
  // bytes of the old and the new dictionary, and the lists' entries, are let
  // go first.
  std::string().swap(merged.dictionary);
  std::string().swap(old.locked.bytes);
  std::vector<const ImportEntry*>().swap(sources->listed);
  for (UserList& list : sources->lists) std::vector<ImportEntry>().swap(list.entries);
  refresh_table_file();  // kvt's word table of the new pair (kvt builds it when this cannot)
  // The tagger's model for the conversions in context: a cache, like the
  // table, which kvt does without (it reads the installed files instead).
  compile_model(std::string(kPoslexFolder), kvt_prefix() + std::string(kCompiledModelName));
  out_.print("wrote ");
  out_.print_name(dic);
  out_.print(", ");
  out_.print_name(idx);
  out_.print(" and ");
  out_.print_name(record);
  out_.print("\n");
  put_ranks();
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  summary(from_databases ? &builder.counts() : nullptr, merged, options, *sources, seconds);
  return 0;
}

void Importer::put_ranks() {
  const std::string path = rank_path();
  bool written = false;
  const Status s = write_rank_file(path, english_ranks(), &written);
  if (!s.ok()) {
    err_.print("kvtimport: warning: ");
    err_.print_name(s.message());
    err_.print(" (kvt --level needs it)\n");
  } else if (written) {
    out_.print("wrote ");
    out_.print_name(path);
    out_.print(", the commonest English words that kvt --level reads\n");
  }
}

int Importer::run(int argc, char** argv) {
  const Clock::time_point started = Clock::now();
  Options options;
  std::string err;
  if (!parse_options(argc, argv, &options, &err)) {
    fail(err);
    err_.print(kUsage);
    return 1;
  }
  if (options.help) {
    out_.print(kUsage);
    return 0;
  }
  if (options.version) {
    out_.print("kvtimport " + std::string(kVersion) + "\n");
    return 0;
  }
  Sources sources;
  if (!load_sources(options, &sources)) return 1;
  EntryBuilder builder;
  if (!build_entries(options, sources, &builder)) return 1;
  return merge_and_commit(options, builder, &sources, started);
}

}  // namespace
}  // namespace kvt

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  if (!kvt::terminal_converts("kvtimport")) return 1;
  try {
    return kvt::Importer().run(argc, argv);
  } catch (const std::bad_alloc&) {
    kvt::Console().print(kvt::kOutOfMemory);
    return 1;
  }
}
