// How common a Japanese word is, from the priority tags of JMdict that the
// FreeDict Japanese-English dictd data writes before each written form
// (" [ichi1]  [news1]  [nf02]  権利 /.../, [ichi1] けんり /.../").
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kvt {

// Tiers of commonness, the commonest first.
constexpr int kCommonest = 0;   // among the first 5,000 words of the newspaper count
constexpr int kCommon = 1;      // among the first 24,000, or in a list of common words
constexpr int kLessCommon = 2;  // in the second half of a list only (news2, ichi2...)
constexpr int kNotListed = 3;

// word without an ending that shapes it (な, の, に, する, と), as it stands
// in a dictionary.
std::string_view without_shaping_ending(std::string_view word);

class WordFrequency;

// Reads the entry bodies of a FreeDict Japanese-English .dict or .dict.dz
// file into *frequency a block at a time. On failure sets *err to a message
// that names the file.
bool read_frequency_file(const std::string& path, WordFrequency* frequency, std::string* err);

class WordFrequency {
 public:
  // Takes the tagged written forms of every line of text (UTF-8 entry
  // bodies); a form counts only with tags right before it.
  void add_lines(std::string_view text);

  // The tier of a UTF-8 rendering: that of the word itself, else of the word
  // without an ending that shapes it (な, の, に, する, と).
  int tier(std::string_view rendering) const;
  bool empty() const { return tiers_.empty(); }
  // The same written forms with the same tiers.
  bool operator==(const WordFrequency&) const = default;

 private:
  void add_line(std::string_view line);

  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  // written form -> best tier seen
  std::unordered_map<std::string, int, Hash, std::equal_to<>> tiers_;
};

}  // namespace kvt
