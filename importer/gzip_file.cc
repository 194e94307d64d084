#include "importer/gzip_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace kvt {
namespace {

struct GzCloser {
  void operator()(gzFile_s* file) const { gzclose_r(file); }
};

// Hands take the bytes a block at a time until it returns false; the rest
// of the file is then left unread, and a gzip stream cut short in it is not
// noticed.
bool read_blocks_while(const std::string& path, const std::function<bool(std::string_view)>& take,
                       std::string* err) {
  std::unique_ptr<gzFile_s, GzCloser> file(gzopen(path.c_str(), "rb"));
  if (!file) {
    *err = path + ": " + std::strerror(errno ? errno : ENOMEM);
    return false;
  }
  gzbuffer(file.get(), 1 << 17);
  // Larger blocks inflate no faster, and a small file (an .ifo) should not
  // cost a megabyte.
  std::string block(1 << 16, '\0');
  for (;;) {
    int n = gzread(file.get(), block.data(), static_cast<unsigned>(block.size()));
    if (n < 0) {
      int code = 0;
      const char* what = gzerror(file.get(), &code);
      // zlib's own messages already begin with the path.
      *err = code == Z_ERRNO ? path + ": " + std::strerror(errno) : std::string(what);
      return false;
    }
    if (n == 0) break;
    if (!take(std::string_view(block.data(), static_cast<size_t>(n)))) break;
  }
  // A name that says gzip (dictzip's .dz) is held to it: other bytes there
  // are a broken download, not a dictionary to read raw.
  if ((path.ends_with(".dz") || path.ends_with(".gz")) && gzdirect(file.get())) {
    *err = path + ": not a gzip file";
    return false;
  }
  // A gzip stream cut short reads as a short file; zlib reports it only here.
  int code = 0;
  const char* what = gzerror(file.get(), &code);
  if (code != Z_OK) {
    *err = what;
    return false;
  }
  return true;
}

}  // namespace

bool read_maybe_gzip_blocks(const std::string& path,
                            const std::function<void(std::string_view)>& take, std::string* err) {
  return read_blocks_while(
      path,
      [&take](std::string_view block) {
        take(block);
        return true;
      },
      err);
}

bool read_maybe_gzip(const std::string& path, std::string* out, std::string* err) {
  out->clear();
  return read_maybe_gzip_blocks(
      path, [out](std::string_view block) { out->append(block); }, err);
}

bool read_maybe_gzip_prefix(const std::string& path, uint64_t limit, std::string* out,
                            std::string* err) {
  out->clear();
  return read_blocks_while(
      path,
      [out, limit](std::string_view block) {
        out->append(block.substr(0, static_cast<size_t>(limit - out->size())));
        return out->size() < limit;
      },
      err);
}

}  // namespace kvt
