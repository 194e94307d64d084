#include "importer/stardict_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "importer/gzip_file.h"
#include "importer/text_lines.h"

namespace kvt {
namespace {

constexpr std::string_view kMagic = "StarDict's dict ifo file";
constexpr std::string_view kEndings[] = {".ifo", ".idx.gz", ".idx", ".dict.dz", ".dict"};
// The field types that hold text a reader is meant to see, in no order.
constexpr std::string_view kTextTypes = "mlghxkw";

struct Settings {
  std::string version;
  std::optional<uint64_t> wordcount;
  std::optional<uint64_t> idxfilesize;
  std::string sametypesequence;
  int offset_bits = 32;
};

// A failure of read_maybe_gzip on path as a Status: its message begins with the path.
Status read_error(const std::string& path, const std::string& err) {
  const std::string prefix = path + ": ";
  return Status::error("cannot read", path,
                       err.starts_with(prefix) ? err.substr(prefix.size()) : err);
}

bool is_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<uint64_t> number(std::string_view text) {
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Status read_settings(const std::string& path, Settings* settings) {
  std::string text, err;
  if (!read_maybe_gzip(path, &text, &err)) return read_error(path, err);
  std::string_view rest(text), line;
  if (text.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  if (!take_line(&rest, &line) ||
      (line.ends_with('\r') ? line.substr(0, line.size() - 1) : line) != kMagic) {
    return Status::error(
        "cannot read", path,
        "no StarDict .ifo file (its first line is not \"" + std::string(kMagic) + "\")");
  }
  while (take_line(&rest, &line)) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
    auto bad = [&] {
      return Status::error("cannot read", path, "\"" + std::string(line) + "\" is no number");
    };
    if (key == "version") {
      settings->version = value;
    } else if (key == "wordcount" || key == "idxfilesize") {
      const std::optional<uint64_t> n = number(value);
      if (!n) return bad();
      (key == "wordcount" ? settings->wordcount : settings->idxfilesize) = n;
    } else if (key == "sametypesequence") {
      settings->sametypesequence = value;
    } else if (key == "idxoffsetbits") {
      const std::optional<uint64_t> n = number(value);
      if (!n || (*n != 32 && *n != 64)) {
        return Status::error("cannot read", path, "idxoffsetbits is neither 32 nor 64");
      }
      settings->offset_bits = static_cast<int>(*n);
    }
  }
  if (settings->version != "2.4.2" && settings->version != "3.0.0") {
    return Status::error(
        "cannot read", path,
        "StarDict version \"" + settings->version + "\" (2.4.2 and 3.0.0 are read)");
  }
  if (!settings->wordcount) return Status::error("cannot read", path, "no wordcount");
  return {};
}

uint64_t big_endian(std::string_view bytes) {
  uint64_t v = 0;
  for (char c : bytes) v = (v << 8) | static_cast<unsigned char>(c);
  return v;
}

// The first text field of an entry's data, "" when it has none.
std::string first_text(std::string_view data, std::string_view types) {
  const bool typed = types.empty();
  for (size_t field = 0; !data.empty() && (typed || field < types.size()); ++field) {
    char type = 0;
    if (typed) {
      type = data[0];
      data.remove_prefix(1);
    } else {
      type = types[field];
    }
    const bool last = !typed && field + 1 == types.size();
    std::string_view value;
    if (type >= 'a' && type <= 'z') {
      const size_t nul = last ? std::string_view::npos : data.find('\0');
      value = data.substr(0, nul);
      data.remove_prefix(nul == std::string_view::npos ? data.size() : nul + 1);
    } else {
      if (!last && data.size() < 4) return "";
      const uint64_t size = last ? data.size() : big_endian(data.substr(0, 4));
      if (!last) data.remove_prefix(4);
      if (size > data.size()) return "";
      value = data.substr(0, size);
      data.remove_prefix(size);
    }
    if (kTextTypes.find(type) != std::string_view::npos) return definition_text(type, value);
  }
  return "";
}

// An entry of the .idx: the word, and where its data lies in the .dict.
struct IdxEntry {
  std::string_view word;
  uint64_t offset;
  uint64_t size;
};

// The entries of the .idx file's bytes idx, read from idx_path.
Status read_idx(std::string_view idx, const std::string& idx_path, const Settings& settings,
                std::vector<IdxEntry>* entries) {
  const size_t offset_bytes = settings.offset_bits / 8;
  // No more words than the .idx has room for, whatever the .ifo says.
  entries->reserve(std::min<uint64_t>(*settings.wordcount, idx.size() / (offset_bytes + 5)));
  for (size_t at = 0; at < idx.size();) {
    const size_t nul = idx.find('\0', at);
    if (nul == std::string::npos || idx.size() - nul - 1 < offset_bytes + 4) {
      return Status::error("cannot read", idx_path,
                           "entry " + std::to_string(entries->size() + 1) + " is cut short");
    }
    entries->push_back({idx.substr(at, nul - at), big_endian(idx.substr(nul + 1, offset_bytes)),
                        big_endian(idx.substr(nul + 1 + offset_bytes, 4))});
    at = nul + 1 + offset_bytes + 4;
  }
  return {};
}

std::string lower_ascii_copy(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Appends the text of markup to *out, tags taken out.
void strip_markup(std::string_view markup, std::string* out) {
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&lt;", "<"},    {"&gt;", ">"},   {"&amp;", "&"},
      {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", " "}};
  std::string skip_to;  // the closing tag that ends a part left out
  for (size_t i = 0; i < markup.size();) {
    if (markup[i] == '<') {
      const size_t close = markup.find('>', i);
      if (close == std::string_view::npos) break;
      std::string tag = lower_ascii_copy(markup.substr(i + 1, close - i - 1));
      i = close + 1;
      const std::string name = tag.substr(0, tag.find_first_of(" /\t\n"));
      if (!skip_to.empty()) {
        if (tag == skip_to) skip_to.clear();
        continue;
      }
      if (name == "k" || name == "tr" || name == "transcription") {
        if (!tag.ends_with("/")) skip_to = "/" + name;
      } else if (name == "br" || name == "p" || name == "div" || name == "li" || name == "/p" ||
                 name == "/div" || name == "/li") {
        out->push_back('\n');
      }
      continue;
    }
    if (!skip_to.empty()) {
      ++i;
      continue;
    }
    bool entity = false;
    if (markup[i] == '&') {
      for (auto [name, text] : kEntities) {
        if (markup.substr(i).starts_with(name)) {
          out->append(text);
          i += name.size();
          entity = true;
          break;
        }
      }
    }
    if (!entity) out->push_back(markup[i++]);
  }
}

}  // namespace

std::string stardict_stem(std::string_view path) {
  for (std::string_view ending : kEndings) {
    if (path.size() > ending.size() && path.ends_with(ending)) {
      return std::string(path.substr(0, path.size() - ending.size()));
    }
  }
  return "";
}

std::string definition_text(char type, std::string_view field) {
  if (type != 'g' && type != 'h' && type != 'x') return std::string(field);
  std::string text;
  strip_markup(field, &text);
  return text;
}

Status read_stardict(const std::string& stem, std::vector<StarDictWord>* words) {
  Settings settings;
  const std::string ifo = stem + ".ifo";
  if (!is_file(ifo)) return Status::error("cannot open", ifo, "No such file or directory");
  Status status = read_settings(ifo, &settings);
  if (!status.ok()) return status;
  std::string idx_path = stem + ".idx";
  if (!is_file(idx_path)) idx_path = stem + ".idx.gz";
  std::string dict_path = stem + ".dict.dz";
  if (!is_file(dict_path)) dict_path = stem + ".dict";
  std::string idx, dict, err;
  if (!read_maybe_gzip(idx_path, &idx, &err)) return read_error(idx_path, err);
  if (settings.idxfilesize && *settings.idxfilesize != idx.size()) {
    return Status::error("cannot read", idx_path,
                         "it holds " + std::to_string(idx.size()) + " bytes, " + ifo + " says " +
                             std::to_string(*settings.idxfilesize));
  }
  std::vector<IdxEntry> entries;
  status = read_idx(idx, idx_path, settings, &entries);
  if (!status.ok()) return status;
  // Only the data that some word names is unpacked: a .dict.dz may unpack to
  // far more than its words need.
  uint64_t needed = 0;
  for (const IdxEntry& e : entries) {
    // An offset near 2^64 names more than any file holds, and fails below.
    needed = std::max(needed, e.offset > UINT64_MAX - e.size ? UINT64_MAX : e.offset + e.size);
  }
  if (!read_maybe_gzip_prefix(dict_path, needed, &dict, &err)) return read_error(dict_path, err);
  words->clear();
  words->reserve(entries.size());
  for (const IdxEntry& e : entries) {
    if (e.offset > dict.size() || e.size > dict.size() - e.offset) {
      return Status::error("cannot read", idx_path,
                           "entry " + std::to_string(words->size() + 1) + " (\"" +
                               std::string(e.word) + "\") lies beyond the end of " + dict_path);
    }
    words->push_back(
        {std::string(e.word),
         first_text(std::string_view(dict).substr(e.offset, e.size), settings.sametypesequence)});
  }
  if (words->size() != *settings.wordcount) {
    return Status::error("cannot read", idx_path,
                         "it holds " + std::to_string(words->size()) + " words, " + ifo + " says " +
                             std::to_string(*settings.wordcount));
  }
  return {};
}

}  // namespace kvt
