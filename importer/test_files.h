// Scratch folders and small files for the importer's tests.
#pragma once

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace kvt {

// A fresh folder under the system's temporary folder, removed with its contents.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvtimport.XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
