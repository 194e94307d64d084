#include "tagger/pos_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "common/dos_text.h"

namespace kvt {

namespace {

// The next field of a lexicon line from *at: a quoted word, a name or a
// number, skipping blanks and parentheses; empty at the line's end.
std::string_view next_field(std::string_view line, size_t* at) {
  while (*at < line.size() && (line[*at] == ' ' || line[*at] == '(' || line[*at] == ')')) ++*at;
  if (*at >= line.size()) return {};
  if (line[*at] == '"') {
    const size_t end = line.find('"', *at + 1);
    if (end == std::string_view::npos) return {};
    const std::string_view word = line.substr(*at + 1, end - *at - 1);
    *at = end + 1;
    return word;
  }
  const size_t start = *at;
  while (*at < line.size() && line[*at] != ' ' && line[*at] != ')' && line[*at] != '(') ++*at;
  return line.substr(start, *at - start);
}

std::optional<float> number(std::string_view field) {
  const std::string s(field);
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

double big_endian_double(const char* p) {
  uint64_t bits;
  std::memcpy(&bits, p, 8);
  if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap64(bits);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// The lines of text, each without its LF.
template <typename Take>
void for_each_line(std::string_view text, Take take) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    take(text.substr(at, end - at));
    at = end + 1;
  }
}

}  // namespace

std::string PosModel::read_lexicon(std::string_view text) {
  // A slot for every line, twice over: no table fills beyond half.
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  slots_.assign(std::bit_ceil(2 * lines), 0);
  keys_.clear();
  words_.clear();
  tags_.clear();
  size_t number_of_line = 0;
  std::string cause;
  for_each_line(text, [&](std::string_view line) {
    ++number_of_line;
    if (!cause.empty() || line.empty() || line[0] != '(') return;
    size_t at = 0;
    const std::string word(next_field(line, &at));
    std::vector<Emission> tags;
    for (;;) {
      const std::string_view name = next_field(line, &at);
      if (name.empty()) break;
      const std::string_view value = next_field(line, &at);
      const std::optional<float> log_p = number(value);
      if (!log_p) {
        cause = "line " + std::to_string(number_of_line) + " holds no probability after " +
                std::string(name);
        return;
      }
      if (const std::optional<PennTag> tag = penn_tag(name)) tags.push_back({*tag, *log_p});
    }
    if (!tags.empty()) add(word, tags);
  });
  if (cause.empty() && words_.empty()) cause = "no word with a tag";
  view_own();
  return cause;
}

std::string PosModel::read_trigrams(std::string_view bytes) {
  std::array<std::string_view, 3> head;
  size_t at = 0;
  for (std::string_view& line : head) {
    const size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) return "its header is cut short";
    line = bytes.substr(at, end - at);
    at = end + 1;
  }
  if (head[0] != "NgramBin_2 3") return "no tag trigram model (\"NgramBin_2 3\")";
  if (head[1] != head[2]) return "its two tag lists differ";
  std::vector<std::optional<PennTag>> tags;
  for (size_t i = 0; i < head[1].size();) {
    size_t end = head[1].find(' ', i);
    if (end == std::string_view::npos) end = head[1].size();
    if (end > i) tags.push_back(penn_tag(head[1].substr(i, end - i)));
    i = end + 1;
  }
  const size_t n = tags.size();
  std::vector<double> counts;
  counts.reserve(n * n * n);
  for (; at + 8 <= bytes.size() && counts.size() < n * n * n; at += 8) {
    const double v = big_endian_double(bytes.data() + at);
    if (v >= 0) {
      counts.push_back(v);
    } else if (counts.empty() || -v > static_cast<double>(n * n * n)) {
      return "a repeat count stands where no count does";
    } else {
      counts.resize(std::min(counts.size() - 1 + static_cast<size_t>(-v), n * n * n),
                    counts.back());
    }
  }
  if (counts.size() != n * n * n) return "it holds fewer counts than its tags need";
  trigram_.assign(trigram_.size(), -30.0f);
  view_own();
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = 0; b < n; ++b) {
      const double* row = &counts[(a * n + b) * n];
      double sum = 0;
      for (size_t c = 0; c < n; ++c) sum += row[c];
      if (!tags[a] || !tags[b] || sum <= 0) continue;
      for (size_t c = 0; c < n; ++c) {
        if (!tags[c] || row[c] <= 0) continue;
        trigram_[(static_cast<size_t>(*tags[a]) * kPennTags + static_cast<size_t>(*tags[b])) *
                     kPennTags +
                 static_cast<size_t>(*tags[c])] = static_cast<float>(std::log(row[c] / sum));
      }
    }
  }
  return "";
}

Status PosModel::load(const std::string& folder, PosModel* model) {
  for (std::string_view name : {kPoslexLexicon, kPoslexTrigrams}) {
    const std::string path = folder + std::string(name);
    std::string bytes, err;
    if (!read_file(path, &bytes, &err)) return Status::error("cannot read", path, err);
    const std::string cause =
        name == kPoslexLexicon ? model->read_lexicon(bytes) : model->read_trigrams(bytes);
    if (!cause.empty()) return Status::error("cannot read the tagger's model", path, cause);
  }
  return Status();
}

uint64_t PosModel::hash(std::string_view word) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (char c : word) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return h;
}

void PosModel::view_own() {
  view_ = Parts{std::string_view(keys_.data(), keys_.size()), words_, tags_, slots_};
  trigram_view_ = trigram_;
}

size_t PosModel::slot_of(const Parts& parts, std::string_view word) {
  const size_t n = parts.slots.size();
  for (size_t i = hash(word) & (n - 1), walked = 0; walked < n; i = (i + 1) & (n - 1), ++walked) {
    const uint32_t s = parts.slots[i];
    if (s == 0) return i;
    if (s > parts.words.size()) return n;
    const Word& w = parts.words[s - 1];
    if (w.key_at <= parts.keys.size() && w.key_size <= parts.keys.size() - w.key_at &&
        parts.keys.substr(w.key_at, w.key_size) == word) {
      return i;
    }
  }
  return n;
}

void PosModel::add(std::string_view word, const std::vector<Emission>& tags) {
  const size_t slot =
      slot_of(Parts{std::string_view(keys_.data(), keys_.size()), words_, tags_, slots_}, word);
  if (slot == slots_.size() || slots_[slot] != 0) return;  // the first line of a word wins
  words_.push_back({static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(word.size()),
                    static_cast<uint32_t>(tags_.size()), static_cast<uint32_t>(tags.size())});
  keys_.insert(keys_.end(), word.begin(), word.end());
  tags_.insert(tags_.end(), tags.begin(), tags.end());
  slots_[slot] = static_cast<uint32_t>(words_.size());
}

std::span<const Emission> PosModel::emissions(std::string_view word) const {
  if (view_.slots.empty()) return {};
  const size_t slot = slot_of(view_, word);
  if (slot == view_.slots.size() || view_.slots[slot] == 0) return {};
  const Word& w = view_.words[view_.slots[slot] - 1];
  if (w.tags_at > view_.tags.size() || w.tag_count > view_.tags.size() - w.tags_at) return {};
  return view_.tags.subspan(w.tags_at, w.tag_count);
}

}  // namespace kvt
