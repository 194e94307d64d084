// kvtview: shows a text full-screen, looks up the word under the cursor in
// the dictionary and registers or changes its entry.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/dictionary.h"
#include "common/known_words.h"
#include "common/line_store.h"
#include "common/sjis.h"
#include "common/status.h"
#include "common/unique_fd.h"
#include "common/version.h"
#include "tagger/compiled_model.h"
#include "view/browser.h"
#include "view/console/frame.h"
#include "view/console/screen_console.h"
#include "view/console/video.h"
#include "view/context_reading.h"
#include "view/failure.h"
#include "view/lookup.h"
#include "view/terminal/tty.h"
#include "view/text.h"
#include "view/unknown_words.h"

namespace kvt {
namespace {

constexpr std::string_view kUsage =
    "Usage: kvtview [--] FILE\n"
    "       kvtview --help | --version\n"
    "Shows FILE full-screen. Put the cursor on an English word and press Enter:\n"
    "its entry in the dictionary is shown, and F5 registers the word or changes\n"
    "its entry.\n"
    "\n"
    "Keys (a capital letter or sign in brackets is the same key):\n"
    "  Up, Down (H, P)      cursor one line; the text scrolls at the window's edge\n"
    "  PgUp, PgDn (I, Q)    previous or next page\n"
    "  Left, Right (K, M)   cursor one column; the text shifts at the screen's edge\n"
    "  Enter                look up the whole word under the cursor\n"
    "  F5 (?)               at a question: register the word or change its entry\n"
    "  F6 (@)               at a question: leave the dictionary as it is\n"
    "  F1 (;), Ctrl-C       end the viewer\n"
    "  Home (g), End (G)    first page, last page\n"
    "  12g (or 12G)         line 12\n"
    "  /, \\                 search forward, backward for a text (an empty text\n"
    "                       searches again); n, N: the next match, the one before\n"
    "  u                    marks the words the dictionary lacks (in cyan; the title\n"
    "                       row counts them); Tab, Shift-Tab: the next, previous one\n"
    "  p                    selects the word under the cursor and the next one as a\n"
    "                       phrase, each p one more; Enter looks the phrase up, Esc\n"
    "                       or any other key forgets it\n"
    "  r                    a gloss line under each line: the Japanese of its words,\n"
    "                       each under its word, a phrase's under its first word;\n"
    "                       r again hides it\n"
    "  Ctrl-Z               suspends the viewer; fg brings it back\n"
    "While you type the Japanese text, Backspace removes the last character and\n"
    "Enter ends; Ctrl-D, Ctrl-Z or F6 on an empty reply declines; a digit on an\n"
    "empty reply takes the candidate of that number. A UTF-8 text is shown as its\n"
    "characters.\n"
    "\n"
    "Environment:\n"
    "  KVT     put in front of the names KVT.DIC (the dictionary), KVT.IDX (its\n"
    "          index) and KVT.LOG (the look-up log), so a folder needs its trailing\n"
    "          /: KVT=$HOME/dict/. Without it the files are looked for in the\n"
    "          current directory.\n"
    "  KVTLOG  off: no look-up log. Otherwise each look-up, registration and change\n"
    "          is appended to KVT.LOG with its date and time and, TAB-separated, the\n"
    "          file name, the word's line number and its sentence (Shift-JIS, CR LF).\n"
    "\n"
    "Options:\n"
    "  --          ends the options: kvtview -- -name opens the file -name\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"
    "\n"
    "Exit status: 0 when ended with F1 or Ctrl-C; 1 when a file cannot be opened or\n"
    "read, the dictionary cannot be written, the terminal cannot be used or goes\n"
    "away, or the command line is wrong.\n";

// Whether two descriptors write to the same file.
bool same_file(int a, int b) {
  struct stat sa, sb;
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Prints one of the viewer's Shift-JIS messages in the terminal's encoding on standard
// output, and on standard error too when standard output is no terminal, so
// that a redirected run never ends in silence.
void message(std::string_view sjis) {
  Console out(STDOUT_FILENO);
  out.print(sjis);
  if (!out.is_terminal() && !same_file(STDOUT_FILENO, STDERR_FILENO))
    Console(STDERR_FILENO).print(sjis);
}

// Prints "kvtview: " and one line of OS text (names, causes) on standard
// error; control bytes in it never act on a terminal.
void diagnose(std::string_view os_text) {
  Console err(STDERR_FILENO);
  err.print("kvtview: ");
  err.print_name(os_text);
  err.print("\n");
}

void report(const ViewerFailure& failure) {
  message(failure.message());
  diagnose(failure.diagnosis());
}

// Takes the name of the file to show into *file. Returns an exit status when
// there is nothing more to do: --help and --version are done, a command line
// without a file name or with an unknown option is reported.
std::optional<int> read_command_line(int argc, char** argv, std::string* file) {
  int at = 1;
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (arg == "--help") {
      Console(STDOUT_FILENO).print(kUsage);
      return 0;
    }
    if (arg == "--version") {
      Console(STDOUT_FILENO).print("kvtview " + std::string(kVersion) + "\n");
      return 0;
    }
    if (arg == "--") {
      at = 2;
    } else if (arg.size() > 1 && arg[0] == '-') {
      diagnose("unknown option " + std::string(arg));
      Console(STDERR_FILENO).print(kUsage);
      return 1;
    }
  }
  if (argc <= at) {
    report(ViewerFailure("Error !!\nKVTVIEW filename\n",
                         "no file name given (kvtview --help shows the usage)"));
    return 1;
  }
  *file = argv[at];
  return std::nullopt;
}

int run(int argc, char** argv) {
  std::string name;
  if (const std::optional<int> status = read_command_line(argc, argv, &name)) return *status;
  // The keyboard is taken before the text loads, which may take seconds:
  // keys typed meanwhile are neither echoed nor lost. A terminal that cannot
  // be used is reported after a text that cannot be read, as without it.
  std::string tty_err;
  std::unique_ptr<Tty> tty = Tty::open(&tty_err);
  std::optional<Video> held;
  if (tty) {
    held.emplace(tty.get(), std::make_unique<KeyDecoder>(terminal_encoding(), terminfo_keys()));
    held->get_mode();
  }
  LineStore lines;
  UniqueFd census_fd;  // the text once more, when it is a file: for an 8-bit text's encoding
  size_t file_bytes = 0;
  {
    UniqueFd fp(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    std::string why;
    if (!fp.valid() || !lines.fileread(fp.get(), &why)) {
      const Status status = fp.valid() ? Status::error("cannot read", name, why)
                                       : Status::from_errno("cannot open", name);
      if (held) held->ret_mode();
      report(ViewerFailure("File not open!!\n", status.message()));
      return 1;
    }
    struct stat st;
    if (::fstat(fp.get(), &st) == 0 && S_ISREG(st.st_mode)) {
      census_fd = UniqueFd(::fcntl(fp.get(), F_DUPFD_CLOEXEC, 0));
      file_bytes = static_cast<size_t>(st.st_size);
    }
  }
  if (!tty) {
    diagnose(tty_err);
    return 1;
  }
  int cols = 0;
  int rows = 0;
  tty->measure(&cols, &rows);
  if (cols < kMinColumns || rows < kMinRows) {
    held->ret_mode();
    diagnose("the terminal has " + std::to_string(cols) + " x " + std::to_string(rows) +
             " characters; the viewer needs at least " + std::to_string(kMinColumns) + " x " +
             std::to_string(kMinRows));
    return 1;
  }
  // An 8-bit text's encoding is read from the census' descriptor, which
  // keeps its offset.
  Text text(lines, census_fd.get(), file_bytes);
  // The census of a file's words reads the lines of its one mapping once a
  // key needs it.
  std::optional<WordCensus> census;
  if (census_fd.valid()) census.emplace(&lines, text.word_bytes(), text.eight_bit());
  Video& video = *held;
  ScreenConsole con(&video);
  try {
    video.cls();
    video.get_hixy();
    video.dosv_getvramadr();
    const std::string shown_name = sjis_from_os(name);
    // Without a dictionary the text is shown all the same: the dictionary
    // lines say so from the start until a look-up finds one.
    bool no_dictionary = dictionary_missing();
    auto frame = [&] {
      title(video, con, shown_name);
      menu(video, con);
      if (no_dictionary) show_missing_dictionary(video, con);
    };
    frame();
    const Video::Layer frame_layer(video, [&](const Screen&) { frame(); });
    BrowseSources sources;
    sources.look_up_word = [&](std::string* word, const WordPlace& place) {
      if (dictionary_missing()) {
        no_dictionary = true;
        show_missing_dictionary(video, con);
        return false;
      }
      if (no_dictionary) clear_dictionary_lines(video, con);
      no_dictionary = false;
      return look_up_word(video, con, word,
                          LogPlace{shown_name, static_cast<uint64_t>(place.line), place.sentence},
                          WordContext{place.phrases, place.reading})
          .written;
    };
    sources.read_known = [](KnownWords* known) {
      // A missing dictionary knows no word.
      if (dictionary_missing()) return;
      const LetterIndex index = read_letter_index();
      const UniqueFd dic = open_dictionary(O_RDONLY);
      known->take(read_dictionary(dic.get(), dictionary_path()), index);
    };
    sources.read_reader = [](KnownWordList* reader) {
      // A list that cannot be read counts as none: the words stay marked.
      if (!reader->add_file(known_words_path()).ok()) *reader = KnownWordList();
    };
    sources.mark_known = [](const std::string& word, bool* known) {
      return toggle_known(dictionary_path(), known_words_path(), word, known);
    };
    sources.census = census ? &*census : nullptr;
    // The tagger's model is loaded at the first look-up or gloss line, the compiled one
    // beside the dictionary when it is current; without a model a word has
    // no reading and the look-up shows what it shows without context.
    ContextReader reader(
        [](PosModel* model) {
          return load_model(std::string(kPoslexFolder),
                            kvt_prefix() + std::string(kCompiledModelName), model);
        },
        text.word_bytes());
    sources.reading_of = [&](std::string_view word, const std::string& sentence) {
      return reader.reading_of(word, sentence);
    };
    sources.line_readings = [&](std::string_view line) { return reader.readings_in(line); };
    browse(video, con, text, sources);
  } catch (const Interrupted&) {
    // Ctrl-C ends the viewer as F1 does.
  } catch (const TerminalClosed&) {
    video.ret_mode();
    return 1;
  } catch (const ViewerFailure& failure) {
    video.ret_mode();
    report(failure);
    return 1;
  }
  video.ret_mode();
  return 0;
}

}  // namespace
}  // namespace kvt

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  if (!kvt::terminal_converts("kvtview")) return 1;
  // A write beyond the file size limit fails like any write error instead of
  // ending the viewer with the dictionary half written.
  ::signal(SIGXFSZ, SIG_IGN);
  try {
    return kvt::run(argc, argv);
  } catch (const std::bad_alloc&) {
    kvt::message(kvt::kOutOfMemory);
    return 1;
  }
}
