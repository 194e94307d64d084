#include "indexer/check.h"

#include <array>
#include <string>
#include <unordered_map>

#include "common/console.h"
#include "common/dictionary.h"
#include "common/dos_text.h"
#include "common/sjis.h"

namespace kvt {
namespace {

std::string header_name(int letter) {
  return std::string(1, static_cast<char>('A' + letter)) + "=";
}

// A piece of a line in quotes, its control bytes shown as \xNN so that none
// reaches the terminal.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? strprintf("\\x%02X", byte) : std::string(1, c);
  }
  return out + "\"";
}

// Findings about the section headers.
void check_headers(std::string_view raw, std::vector<Finding>* out) {
  std::array<size_t, kLetters> first_line{};
  int last = -1;
  size_t number = 0;
  DictScanner scanner(raw);
  DictLine line;
  while (scanner.next(&line)) {
    ++number;
    if (line.header < 0) continue;
    const std::string name = header_name(line.header);
    if (line.text != name) {
      out->push_back({Finding::kHeaderOutOfPlace, number,
                      quoted(line.text) + " ends in a capital and '=': it opens the section of " +
                          name + " (no entry may end that way)"});
    }
    if (first_line[line.header] != 0) {
      out->push_back({Finding::kRepeatedHeader, number,
                      "the header " + name + " stands again (first on line " +
                          std::to_string(first_line[line.header]) + "); the later one counts"});
    } else {
      first_line[line.header] = number;
      if (line.header < last) {
        out->push_back({Finding::kHeaderOutOfOrder, number,
                        "the header " + name + " stands after " + header_name(last)});
      }
    }
    if (line.header > last) last = line.header;
  }
  std::string missing;
  int count = 0;
  for (int letter = 0; letter < kLetters; ++letter) {
    if (first_line[letter] != 0) continue;
    if (count++ > 0) missing += ' ';
    missing += header_name(letter);
  }
  if (count > 0) {
    out->push_back({Finding::kMissingHeader, 0,
                    (count == 1 ? "the header " + missing + " is missing: its words are"
                                : "the headers " + missing + " are missing: their words are") +
                        " looked for in the next section that has one"});
  }
}

void check_index(std::string_view raw, const IndexState& state, std::vector<Finding>* out) {
  if (state.read == IndexRead::kMissing) {
    out->push_back({Finding::kIndex, 0,
                    "the index cannot be read" + (state.why.empty() ? "" : " (" + state.why + ")") +
                        ": run kvtidx"});
    return;
  }
  if (state.read == IndexRead::kMalformed) {
    // A file too long to be an index is refused unread: its size is told.
    out->push_back({Finding::kIndex, 0,
                    state.why.empty() || state.why == kNot27Numbers
                        ? "the index does not hold 27 numbers: run kvtidx"
                        : "the index cannot be used: " + state.why});
    return;
  }
  if (state.index[kLetters] > raw.size()) {
    out->push_back({Finding::kIndex, 0,
                    "the index is stale: it records a dictionary of " +
                        std::to_string(state.index[kLetters]) + " bytes, this one has " +
                        std::to_string(raw.size()) + "; run kvtidx"});
    return;
  }
  // What lies behind the recorded end is the tail, which the index never
  // covers: it is compared with an index of the part it was built from.
  const uint64_t end = state.index[kLetters];
  const LetterIndex fresh = build_index(raw.substr(0, end));
  for (int letter = 0; letter < kLetters; ++letter) {
    if (state.index[letter] != fresh[letter]) {
      out->push_back({Finding::kIndex, 0,
                      "the index is stale: it starts the section of " + header_name(letter) +
                          " at offset " + std::to_string(state.index[letter]) +
                          ", the dictionary at " + std::to_string(fresh[letter]) +
                          "; words are missed until you run kvtidx"});
      return;
    }
  }
  // The tail holds what the viewer appended, entries only: a header there
  // means the index was built from a shorter file than this (27 zeros are
  // the index of an empty one), and its section is never reached.
  size_t number = 0;
  DictScanner scanner(raw);
  DictLine line;
  while (scanner.next(&line)) {
    ++number;
    if (line.header < 0 || line.end <= end) continue;
    out->push_back({Finding::kIndex, 0,
                    "the index is wrong for this dictionary: the header " +
                        header_name(line.header) + " on line " + std::to_string(number) +
                        " stands behind the end it records (offset " + std::to_string(end) +
                        "); words are missed until you run kvtidx"});
    return;
  }
}

}  // namespace

std::vector<Finding> index_warnings(std::string_view raw) {
  std::vector<Finding> all, wanted;
  check_headers(raw, &all);
  for (Finding& f : all) {
    if (f.kind == Finding::kMissingHeader || f.kind == Finding::kRepeatedHeader) {
      wanted.push_back(std::move(f));
    }
  }
  // With the index this run writes, nothing is tail any more.
  const CheckReport report = check_dictionary(raw, {IndexRead::kOk, build_index(raw), ""});
  std::string lines;
  size_t outside = 0;
  for (const Finding& f : report.findings) {
    if (f.kind != Finding::kOutsideSection) continue;
    if (++outside <= 5) lines += (outside > 1 ? ", " : "") + std::to_string(f.line);
  }
  if (outside > 0) {
    wanted.push_back({Finding::kOutsideSection, 0,
                      std::to_string(outside) +
                          (outside == 1 ? " entry stands" : " entries stand") +
                          " outside its letter's section (line" + (outside == 1 ? " " : "s ") +
                          lines + (outside > 5 ? ", ..." : "") +
                          "): kvt does not find them with this index; move them into their "
                          "sections, or let kvtimport do it"});
  }
  return wanted;
}

CheckReport check_dictionary(std::string_view raw, const IndexState& index) {
  CheckReport report;
  check_headers(raw, &report.findings);
  const uint64_t tail_start = index.read == IndexRead::kOk ? index.index[kLetters] : UINT64_MAX;
  // The first entry of each word in its own section, and in the tail: the
  // one a reader takes.
  std::unordered_map<std::string, size_t> winner, tail_winner;
  int section = -1;
  DictScanner scanner(raw);
  DictLine line;
  while (scanner.next(&line)) {
    const size_t number = ++report.lines;
    if (line.text.size() > kMaxEntryLine) {
      report.findings.push_back({Finding::kTooLong, number,
                                 std::to_string(line.text.size()) + " bytes, more than the " +
                                     std::to_string(kMaxEntryLine) + " an entry line may hold"});
    }
    const size_t bad = first_non_sjis(line.text);
    if (bad != std::string_view::npos) {
      report.findings.push_back({Finding::kNotShiftJis, number,
                                 strprintf("byte 0x%02X in column %zu is no Shift-JIS",
                                           static_cast<unsigned char>(line.text[bad]), bad + 1)});
    }
    if (line.header >= 0) {
      section = line.header;
      continue;
    }
    if (line.is_retired()) {
      ++report.retired;
      continue;
    }
    if (!line.is_entry) continue;
    // A sense line is read by the conversion in context, never looked up as a word.
    if (line.is_sense_line()) continue;
    if (!line.is_live_entry() && !line.is_live_phrase()) {
      report.findings.push_back({Finding::kNeverLookedUp, number,
                                 quoted(line.english) +
                                     " is never looked up: words are looked up in lower case, "
                                     "letters and digits only"});
      continue;
    }
    ++report.entries;
    if (line.text.find(':', line.english.size() + 1) != std::string_view::npos) {
      report.findings.push_back({Finding::kSecondColon, number,
                                 quoted(line.text) +
                                     " holds a second colon: readers drop it from the Japanese "
                                     "part"});
    }
    const std::string word(line.english);
    if (line.start >= tail_start) {
      ++report.tail_entries;
      // The tail answers only for a word that its section lacks.
      auto in_section = winner.find(word);
      const size_t earlier = in_section != winner.end() ? in_section->second
                             : tail_winner.count(word)  ? tail_winner[word]
                                                        : 0;
      if (earlier != 0) {
        report.findings.push_back(
            {Finding::kShadowed, number,
             quoted(word) + " is shadowed by line " + std::to_string(earlier)});
      } else {
        tail_winner.emplace(word, number);
      }
      continue;
    }
    const int letter = letter_slot(static_cast<unsigned char>(word[0]));
    if (letter != section) {
      report.findings.push_back({Finding::kOutsideSection, number,
                                 quoted(word) + " stands " +
                                     (section < 0 ? std::string("before the first header")
                                                  : "in the section of " + header_name(section)) +
                                     ", not in that of " + header_name(letter) +
                                     ": kvt never finds it there"});
      continue;
    }
    auto [first, inserted] = winner.emplace(word, number);
    if (!inserted) {
      report.findings.push_back(
          {Finding::kShadowed, number,
           quoted(word) + " is shadowed by line " + std::to_string(first->second)});
    }
  }
  const size_t text = text_length(raw);
  if (raw.substr(text).find_first_not_of("\x1a\r\n") != std::string_view::npos) {
    report.findings.push_back({Finding::kBehindCtrlZ, 0,
                               "bytes stand behind the Ctrl-Z at offset " + std::to_string(text) +
                                   ": no program reads them, and the viewer cannot register"});
  }
  check_index(raw, index, &report.findings);
  return report;
}

}  // namespace kvt
