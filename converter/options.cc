#include "converter/options.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>

namespace kvt {

const char* const kConvertHelp =
    "usage: kvt [OPTION]... FILE...\n"
    "Converts each English text FILE into NAME.jap in the current folder (the\n"
    "base name of FILE with its extension replaced): every word that the\n"
    "dictionary knows is replaced by its Japanese part, everything else stays.\n"
    "FILE - reads standard input and writes the conversion to standard output.\n"
    "\n"
    "  -o, --output=FILE     write the conversion to FILE (one FILE only);\n"
    "                        -o DIR/ puts every output into the folder DIR;\n"
    "                        -o - writes to standard output\n"
    "      --format=FORMAT   replace   each known word replaced (the default)\n"
    "                        bracket   each known word followed by its rendering\n"
    "                                  in brackets\n"
    "                        interlinear  each line, then a line with the\n"
    "                                  renderings under their words (NAME.jap)\n"
    "                        html      a page with the renderings above their\n"
    "                                  words and the unknown words marked (NAME.html;\n"
    "                                  a text of over 8 MiB also NAME-2.html, ...)\n"
    "                        tsv       one row per word: line, column, word,\n"
    "                                  rendering (NAME.tsv)\n"
    "      --encoding=ENC    the texts' encoding: utf-8, shift-jis, or any other\n"
    "                        that iconv knows (windows-1252, latin1, ...), whose\n"
    "                        texts are converted into UTF-8 (default: UTF-8 when\n"
    "                        a text is valid UTF-8 with a character beyond ASCII,\n"
    "                        Shift-JIS when it looks like Shift-JIS, else the\n"
    "                        8-bit encoding detected, named on standard error)\n"
    "      --output-encoding=ENC  the output's encoding (default: the text's;\n"
    "                        html pages are always UTF-8)\n"
    "      --crlf            CR LF line ends in UTF-8 output too (Shift-JIS\n"
    "                        output always has them; UTF-8 output keeps the\n"
    "                        text's own)\n"
    "      --unknown[=FILE]  list the words the dictionary lacks, most frequent\n"
    "                        first, with their counts, in FILE (default\n"
    "                        unknown.tsv beside the outputs; - for standard\n"
    "                        output): fill in their Japanese and give the list\n"
    "                        to kvtimport\n"
    "      --stats           print how many word tokens the dictionary found;\n"
    "                        with known words also the known, glossed and\n"
    "                        unknown shares, and whether known and glossed\n"
    "                        reach 95 % and 98 % of the tokens\n"
    "      --known=FILE      the words the reader knows, one a line, which go\n"
    "                        out without a gloss (default: KVT.KNW beside the\n"
    "                        dictionary, in every format but replace); none\n"
    "                        reads no list; in replace the known words stay\n"
    "                        English only with --known or --level\n"
    "      --level=N         the N commonest English words count as known too\n"
    "                        (the rank file KVT.RNK that kvtimport writes);\n"
    "                        0 glosses every word\n"
    "      --phrases         replace a phrase of the dictionary (give up, as well\n"
    "                        as) as one unit, its rendering where its first word\n"
    "                        stood (the other formats gloss phrases by default)\n"
    "      --words           gloss word by word: no phrase joined, and each word\n"
    "                        looked up by itself (the formats other than\n"
    "                        replace read each word in its sentence and take\n"
    "                        the sense that fits its part of speech, with the\n"
    "                        tagger's model of Debian package festlex-poslex)\n"
    "      --context         replace too reads each word in its sentence, and\n"
    "                        joins phrases as --phrases does\n"
    "      --width=N         wrap interlinear lines at N columns (default: the\n"
    "                        terminal's width when writing to it, else 80;\n"
    "                        0 never wraps)\n"
    "  -j, --jobs=N          convert a text on N threads (default: the machine's\n"
    "                        cores); the output is the same for every N\n"
    "      --help            show this text\n"
    "      --version         show the version\n"
    "      --                ends the options: a FILE that begins with - may follow\n"
    "\n"
    "The dictionary KVT.DIC and its index KVT.IDX are read from the folder that\n"
    "the variable KVT names. Its value is put directly in front of the file\n"
    "names, so a folder needs its trailing /; without KVT the current folder.\n"
    "Run kvtidx after editing KVT.DIC by hand. The word table KVT.TBL beside\n"
    "them is built from them once and mapped by later runs, rebuilt whenever\n"
    "either has changed; it may be deleted at any time.\n"
    "\n"
    "Exit status 0 when every output was written, 1 when any failed; the message\n"
    "on standard error names the file and the cause.\n";

namespace {

// An option that takes a value, and where the value lands.
struct ValueOption {
  std::string_view long_name;
  char short_name;  // 0 when none
};

constexpr ValueOption kValueOptions[] = {{"output", 'o'},        {"format", 0}, {"encoding", 0},
                                         {"output-encoding", 0}, {"jobs", 'j'}, {"width", 0},
                                         {"known", 0},           {"level", 0}};

Status bad(const std::string& what, const std::string& arg) { return Status::error(what, "", arg); }

// A decimal number from low to high, all of value; nullopt for anything else.
std::optional<size_t> parse_number(const std::string& value, size_t low, size_t high) {
  size_t used = 0;
  unsigned long n = 0;
  try {
    n = std::stoul(value, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (used != value.size() || n < low || n > high) return std::nullopt;
  return n;
}

Status take_value(std::string_view name, const std::string& value, ConvertOptions* o) {
  if (name == "output") {
    if (value.empty()) return bad("empty value of", "--output");
    o->output = value;
  } else if (name == "format") {
    std::optional<Format> f = parse_format(value);
    if (!f) return bad("unknown format", value + " (replace, bracket, interlinear, html, tsv)");
    o->format = *f;
  } else if (name == "jobs") {
    o->jobs = parse_number(value, 1, kMaxJobs);
    if (!o->jobs) {
      return bad("bad number of jobs", value + " (1 to " + std::to_string(kMaxJobs) + ")");
    }
  } else if (name == "known") {
    if (value.empty()) return bad("empty value of", "--known");
    o->known = value;
  } else if (name == "level") {
    o->level = parse_number(value, 0, kMaxLevel);
    if (!o->level) return bad("bad level", value + " (0 to " + std::to_string(kMaxLevel) + ")");
  } else if (name == "width") {
    o->width = parse_number(value, 0, kMaxWidth);
    if (!o->width) return bad("bad width", value + " (0 to " + std::to_string(kMaxWidth) + ")");
  } else {
    std::optional<TextEncoding> e = parse_encoding(value);
    if (name == "encoding") {
      o->recoded_from = e ? "" : value;
      if (!e && iconv_reads(value)) e = TextEncoding::kUtf8;
      if (!e)
        return bad("unknown encoding", value + " (utf-8, shift-jis, or a name iconv -l lists)");
    }
    if (!e) return bad("unknown encoding", value + " (utf-8, shift-jis)");
    (name == "encoding" ? o->encoding : o->output_encoding) = *e;
  }
  return Status();
}

}  // namespace

Status parse_options(int argc, char** argv, ConvertOptions* o) {
  *o = ConvertOptions();
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
      o->inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    o->plain = false;
    if (arg == "--help") {
      o->help = true;
    } else if (arg == "--version") {
      o->version = true;
    } else if (arg == "--crlf") {
      o->crlf = true;
    } else if (arg == "--stats") {
      o->stats = true;
    } else if (arg == "--phrases" || arg == "--words") {
      const bool phrases = arg == "--phrases";
      if (o->phrases && *o->phrases != phrases) {
        return bad("options that exclude each other", "--phrases and --words");
      }
      o->phrases = phrases;
      o->words = !phrases;
    } else if (arg == "--context") {
      o->context = true;
    } else if (arg == "--unknown") {
      o->unknown = std::string(kUnknownList);
    } else if (arg.starts_with("--unknown=")) {
      o->unknown = arg.substr(10);
      if (o->unknown->empty()) return bad("empty value of", "--unknown");
    } else {
      bool taken = false;
      for (const ValueOption& v : kValueOptions) {
        const std::string long_form = "--" + std::string(v.long_name);
        std::optional<std::string> value;
        if (arg == long_form || (v.short_name && arg == std::string{'-', v.short_name})) {
          if (i + 1 == argc) return bad("a value is missing after", arg);
          value = argv[++i];
        } else if (arg.starts_with(long_form + "=")) {
          value = arg.substr(long_form.size() + 1);
        } else if (v.short_name && arg.size() > 2 && arg[1] == v.short_name) {
          value = arg.substr(2);
        }
        if (!value) continue;
        Status s = take_value(v.long_name, *value, o);
        if (!s.ok()) return s;
        taken = true;
        break;
      }
      if (!taken) return bad("unknown option", arg);
    }
  }
  if (o->context && o->words)
    return bad("options that exclude each other", "--context and --words");
  return Status();
}

size_t interlinear_width(const ConvertOptions& o, bool to_stdout) {
  if (o.width) return *o.width;
  winsize size{};
  if (to_stdout && ::isatty(STDOUT_FILENO) == 1 && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
      size.ws_col > 0) {
    return size.ws_col;
  }
  return kDefaultWidth;
}

}  // namespace kvt
