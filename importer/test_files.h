// dictd databases for the importer's tests.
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

}  // namespace kvt
