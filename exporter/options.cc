#include "exporter/options.h"

#include <algorithm>
#include <string_view>

#include "exporter/since.h"

namespace kvt {

const char* const kExportHelp =
    "usage: kvtexport [OPTION]...\n"
    "Writes the words you looked up and registered in kvtview, as its look-up log\n"
    "KVT.LOG records them, as study cards: a UTF-8 text file that Anki imports\n"
    "as it stands (File > Import), one card for each word and rendering, with\n"
    "the line of the text it stood in, the word in bold, and the file and line.\n"
    "A word looked up many times is one card; a word given another rendering\n"
    "gives a second card. A word the dictionary lacked gives a card once you\n"
    "registered it.\n"
    "\n"
    "  -o, --output=FILE  write the cards to FILE (default, and -: standard\n"
    "                     output); the file is replaced as a whole, and stays as\n"
    "                     it was when anything fails\n"
    "      --csv          separate the fields by commas instead of TABs\n"
    "      --since=DATE   only the look-ups from DATE on: YYYY-MM-DD, YYYY-MM-DD\n"
    "                     HH:MM or YYYY-MM-DD HH:MM:SS, local time\n"
    "      --deck=NAME    put the cards into the deck NAME\n"
    "      --notetype=NAME  make the cards of the note type NAME, whose fields\n"
    "                     are Word, Rendering, Sentence and Source\n"
    "      --known        leave out the words you marked known (KVT.KNW)\n"
    "      --ankiconnect[=URL]  add the cards to the running Anki through the\n"
    "                     add-on AnkiConnect at URL (default\n"
    "                     http://127.0.0.1:8765; only an address of this machine:\n"
    "                     localhost, 127.0.0.0/8 or [::1]); a card that Anki\n"
    "                     has already is left out. No file is written unless\n"
    "                     --output names one\n"
    "      --help         show this text\n"
    "      --version      show the version\n"
    "\n"
    "KVT.LOG and KVT.KNW lie in the folder that the variable KVT names (put\n"
    "directly in front of the names, so a folder needs its trailing /); without\n"
    "KVT, in the current folder. A line of the log that cannot be read is named\n"
    "(KVT.LOG:LINE) in a warning on standard error and passed over.\n"
    "\n"
    "Exit status 0 when the cards were written, 1 when the log cannot be read,\n"
    "the cards cannot be written or added, or the command line is wrong.\n";

namespace {

// The options that take a value, behind an '=' or as the next argument.
constexpr std::string_view kValued[] = {"--output", "-o", "--since", "--deck", "--notetype"};

// Stores value of the valued option name; false with *err when it is wrong.
bool take_value(std::string_view name, const std::string& value, ExportOptions* options,
                std::string* err) {
  if (value.find_first_of("\r\n") != std::string::npos) {
    *err = std::string(name) + " takes no line break";
    return false;
  }
  if (name == "--since") {
    const std::optional<std::string> stamp = since_stamp(value);
    if (!stamp) {
      *err = "--since needs a date YYYY-MM-DD[ HH:MM[:SS]]: " + value;
      return false;
    }
    options->since = *stamp;
  } else if (name == "--deck") {
    options->file.deck = value;
  } else if (name == "--notetype") {
    options->file.notetype = value;
  } else {
    options->output = value;
  }
  return true;
}

// Sets the option without a value that arg names; false when it names none.
bool set_flag(std::string_view arg, ExportOptions* options) {
  if (arg == "--csv") {
    options->file.separator = Separator::kComma;
  } else if (arg == "--known") {
    options->known = true;
  } else if (arg == "--help" || arg == "-h") {
    options->help = true;
  } else if (arg == "--version") {
    options->version = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool parse_export_options(int argc, char** argv, ExportOptions* options, std::string* err) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--" || !arg.starts_with("-")) {
      if (arg == "--" && ++i == argc) break;
      *err = "kvtexport reads no file named on its command line: " + std::string(argv[i]);
      return false;
    }
    std::optional<std::string> value;
    const size_t equals = arg.find('=');
    if (arg.starts_with("--") && equals != std::string_view::npos) {
      value = std::string(arg.substr(equals + 1));
      arg = arg.substr(0, equals);
    }
    const bool valued = std::find(std::begin(kValued), std::end(kValued), arg) != std::end(kValued);
    if (valued && !value && i + 1 < argc) value = std::string(argv[++i]);
    if (valued) {
      if (!value || value->empty()) {
        *err = std::string(arg) + " needs a value";
        return false;
      }
      if (!take_value(arg, *value, options, err)) return false;
    } else if (arg == "--ankiconnect") {
      options->anki_connect = value && !value->empty() ? *value : std::string(kDefaultAnkiConnect);
    } else if (set_flag(arg, options)) {
      if (value) {
        *err = std::string(arg) + " takes no value";
        return false;
      }
    } else {
      *err = "unknown option " + std::string(arg);
      return false;
    }
  }
  return true;
}

}  // namespace kvt
