// What every fuzz target shares: a check that ends the run with a clear
// message when an invariant breaks, and the cutting of one input into parts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

// Ends the run (libFuzzer keeps the input) when cond does not hold.
#define FUZZ_CHECK(cond, what)                                                             \
  do {                                                                                     \
    if (!(cond)) {                                                                         \
      std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__, __LINE__, (what)); \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)

namespace kvt {

// The mark between the parts of an input that feeds several readers (a
// text, a dictionary, an index): bytes that none of them gives a meaning.
constexpr std::string_view kPartMark = "\xff\x00\xff";

// Cuts data into exactly n parts at the first n - 1 marks; parts without a
// mark are empty.
inline std::vector<std::string_view> split_parts(const uint8_t* data, size_t size, size_t n) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < n) {
    const size_t at = rest.find(kPartMark);
    if (at == std::string_view::npos) break;
    parts.push_back(rest.substr(0, at));
    rest.remove_prefix(at + kPartMark.size());
  }
  parts.push_back(rest);
  parts.resize(n);
  return parts;
}

// The first byte of data as a choice among the callers' options, taken off data.
inline uint8_t take_byte(std::string_view* data) {
  if (data->empty()) return 0;
  const auto b = static_cast<uint8_t>((*data)[0]);
  data->remove_prefix(1);
  return b;
}

}  // namespace kvt
