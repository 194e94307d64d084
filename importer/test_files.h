// dictd databases and StarDict dictionaries for the importer's tests.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/testing.h"

namespace kvt {

inline void write_gzip(const std::string& path, std::string_view bytes) {
  gzFile file = gzopen(path.c_str(), "wb");
  gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(file);
}

// dictd's base-64 digits of value.
inline std::string dictd_number(uint64_t value) {
  static constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value % 64]);
    value /= 64;
  } while (value != 0);
  return digits;
}

struct FixtureEntry {
  std::string headword;
  std::string body;
};

// Writes a dictd database stem.index with stem.dict.dz (gzip'd) or stem.dict
// beside it, the bodies in the order given; returns the index's path.
inline std::string write_dictd(const std::string& stem, const std::vector<FixtureEntry>& entries,
                               bool gzip = true) {
  std::string index, bodies;
  for (const FixtureEntry& e : entries) {
    index +=
        e.headword + "\t" + dictd_number(bodies.size()) + "\t" + dictd_number(e.body.size()) + "\n";
    bodies += e.body;
  }
  write_bytes(stem + ".index", index);
  if (gzip) {
    write_gzip(stem + ".dict.dz", bodies);
  } else {
    write_bytes(stem + ".dict", bodies);
  }
  return stem + ".index";
}

struct StarDictFixture {
  std::vector<FixtureEntry> entries;  // word and data, in .idx order
  std::string types = "m";            // sametypesequence; "" for none
  int offset_bits = 32;
  bool gzip = false;  // .dict.dz in place of .dict
};

// Writes a StarDict dictionary stem.ifo, stem.idx and stem.dict (or
// stem.dict.dz); returns the .ifo's path.
inline std::string write_stardict(const std::string& stem, const StarDictFixture& d) {
  auto big_endian = [](uint64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i)));
    return out;
  };
  std::string idx, dict;
  for (const FixtureEntry& e : d.entries) {
    idx += e.headword + '\0' + big_endian(dict.size(), d.offset_bits / 8) +
           big_endian(e.body.size(), 4);
    dict += e.body;
  }
  std::string ifo =
      "StarDict's dict ifo file\nversion=" + std::string(d.offset_bits == 64 ? "3.0.0" : "2.4.2") +
      "\nbookname=test\nwordcount=" + std::to_string(d.entries.size()) +
      "\nidxfilesize=" + std::to_string(idx.size()) + "\n";
  if (!d.types.empty()) ifo += "sametypesequence=" + d.types + "\n";
  if (d.offset_bits == 64) ifo += "idxoffsetbits=64\n";
  write_bytes(stem + ".ifo", ifo);
  write_bytes(stem + ".idx", idx);
  if (d.gzip) {
    write_gzip(stem + ".dict.dz", dict);
  } else {
    write_bytes(stem + ".dict", dict);
  }
  return stem + ".ifo";
}

}  // namespace kvt
