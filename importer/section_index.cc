#include "importer/section_index.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <thread>
#include <vector>

#include "common/dictionary.h"
#include "common/dos_text.h"

namespace kvt {
namespace {

constexpr uint64_t kUnset = UINT64_MAX;

// Where the last header of each letter in one chunk of the text ends.
struct ChunkHeaders {
  std::string_view text;
  uint64_t offset = 0;  // of text in the dictionary
  std::array<uint64_t, kLetters> found;
};

void find_headers(ChunkHeaders* chunk) {
  chunk->found.fill(kUnset);
  const std::string_view text = chunk->text;
  for (size_t at = 0; at < text.size();) {
    const size_t lf = text.find('\n', at);
    // A line without a line end opens no section.
    if (lf == std::string_view::npos) return;
    const int header = header_letter(text.substr(at, lf - at));
    at = lf + 1;
    if (header >= 0) chunk->found[header] = chunk->offset + at;
  }
}

// The text cut into chunks of at least chunk_bytes, each ending behind a line end.
std::vector<ChunkHeaders> chunks_of(std::string_view text, size_t chunk_bytes) {
  const size_t threads = std::max<size_t>(std::thread::hardware_concurrency(), 1);
  const size_t length = std::max({chunk_bytes, text.size() / threads + 1, size_t{1}});
  std::vector<ChunkHeaders> chunks;
  for (size_t at = 0; at < text.size();) {
    size_t end = at + length >= text.size() ? text.size() : text.find('\n', at + length - 1);
    end = end >= text.size() ? text.size() : end + 1;
    chunks.push_back({text.substr(at, end - at), at, {}});
    at = end;
  }
  return chunks;
}

}  // namespace

LetterIndex index_side_by_side(std::string_view raw, size_t chunk_bytes) {
  std::vector<ChunkHeaders> chunks = chunks_of(raw.substr(0, text_length(raw)), chunk_bytes);
  std::vector<std::thread> threads;
  for (size_t i = 1; i < chunks.size(); ++i) threads.emplace_back(find_headers, &chunks[i]);
  if (!chunks.empty()) find_headers(&chunks[0]);
  for (std::thread& t : threads) t.join();
  std::array<uint64_t, kLetters> found;
  found.fill(kUnset);
  for (const ChunkHeaders& chunk : chunks) {
    for (int k = 0; k < kLetters; ++k) {
      if (chunk.found[k] != kUnset) found[k] = chunk.found[k];
    }
  }
  LetterIndex index;
  index[kLetters] = raw.size();
  for (int k = kLetters - 1; k >= 0; --k) {
    index[k] = found[k] == kUnset ? index[k + 1] : found[k];
  }
  return index;
}

}  // namespace kvt
