// The command line of kvtexport.
#pragma once

#include <optional>
#include <string>

#include "exporter/card_file.h"

namespace kvt {

extern const char* const kExportHelp;

// The address that --ankiconnect alone means: AnkiConnect's own default.
constexpr std::string_view kDefaultAnkiConnect = "http://127.0.0.1:8765";

struct ExportOptions {
  std::string since;         // a log stamp (since_stamp); empty: every line
  std::string output;        // empty: standard output
  CardFileOptions file;      // separator, note type and deck
  bool known = false;        // leave out the words in KVT.KNW
  std::string anki_connect;  // the address to add the cards at; empty: none
  bool help = false;
  bool version = false;
};

// Reads the command line into *options; on a wrong one returns false and
// sets *err to what is wrong ("unknown option --x", "--since needs a date
// YYYY-MM-DD[ HH:MM[:SS]]: 2026-13-01", ...).
bool parse_export_options(int argc, char** argv, ExportOptions* options, std::string* err);

}  // namespace kvt
