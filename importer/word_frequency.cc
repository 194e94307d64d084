/*
 * Rates Japanese renderings by how common they are, from the priority tags in a word file.
 * read_frequency_file cuts the file into whole lines for add_lines, add_line stores the best tier
 * of each tagged written form in tiers_, and tier looks a rendering up there. std::min picks the
 * better tier, so kNotListed has to be the greatest value.
 */
#include "importer/word_frequency.h"

#include <algorithm>

#include "importer/gzip_file.h"
#include "importer/text_lines.h"

namespace kvt {

namespace {

// The tier that one priority tag stands for.
int tag_tier(std::string_view tag) {
  // Must come before the endings below: nf12 is set 12, so kCommon, but its last digit alone would
  // make it kLessCommon.
  if (tag.starts_with("nf") && tag.size() == 4) {
    int set = (tag[2] - '0') * 10 + (tag[3] - '0');  // sets of 500 words
    return set <= 10 ? kCommonest : kCommon;
  }
  if (tag.ends_with('1')) return kCommon;  // news1 ichi1 spec1 gai1
  if (tag.ends_with('2')) return kLessCommon;
  return kNotListed;
}

}  // namespace

void WordFrequency::add_lines(std::string_view text) {
  std::string_view line;
  while (take_line(&text, &line)) {
    if (line.find('[') != std::string_view::npos) add_line(line);
  }
}

void WordFrequency::add_line(std::string_view head) {
  int tier = kNotListed;
  bool tagged = false;
  size_t pos = 0;
  while (pos < head.size()) {
    size_t start = head.find_first_not_of(" ,", pos);
    if (start == std::string_view::npos) break;
    if (head[start] == '[') {
      size_t close = head.find(']', start);
      if (close == std::string_view::npos) break;
      tier = std::min(tier, tag_tier(head.substr(start + 1, close - start - 1)));
      tagged = true;
      pos = close + 1;
      continue;
    }
    // A written form runs up to " /", its pronunciation up to the next "/".
    size_t end = head.find(" /", start);
    if (end == std::string_view::npos) break;
    if (tagged) {
      // A form tagged more than once keeps its best tier.
      auto [it, added] = tiers_.try_emplace(std::string(head.substr(start, end - start)), tier);
      if (!added) it->second = std::min(it->second, tier);
    }
    size_t close = head.find('/', end + 2);
    if (close == std::string_view::npos) break;
    pos = close + 1;
    // Tags count for the next written form alone.
    tier = kNotListed;
    tagged = false;
  }
}

std::string_view without_shaping_ending(std::string_view word) {
  static constexpr std::string_view kEndings[] = {"な", "の", "に", "する", "と"};
  for (std::string_view ending : kEndings) {
    // A word that is nothing but an ending stays whole.
    if (word.size() > ending.size() && word.ends_with(ending)) {
      return word.substr(0, word.size() - ending.size());
    }
  }
  return word;
}

bool read_frequency_file(const std::string& path, WordFrequency* frequency, std::string* err) {
  std::string pending;  // the start of a line that the next block ends
  bool read = read_maybe_gzip_blocks(
      path,
      [&](std::string_view block) {
        // Only complete lines go on; the rest waits in pending.
        size_t end = block.rfind('\n');
        if (end == std::string_view::npos) {
          pending.append(block);
          return;
        }
        pending.append(block.substr(0, end + 1));
        frequency->add_lines(pending);
        pending.assign(block.substr(end + 1));
      },
      err);
  // Adds a last line that no line end closes, and runs after a failed read too.
  frequency->add_lines(pending);
  return read;
}

int WordFrequency::tier(std::string_view rendering) const {
  auto found = tiers_.find(rendering);
  // Only on a miss, so もの is found as itself when listed, not cut to も.
  if (found == tiers_.end()) found = tiers_.find(without_shaping_ending(rendering));
  return found == tiers_.end() ? kNotListed : found->second;
}

}  // namespace kvt
