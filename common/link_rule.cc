#include "common/link_rule.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kvt {
namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

constexpr const char* kForeignLink =
    "it is a link of another user in a shared folder; remove it or name another file";

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Whether the link described by link_st, at path, may be followed. Fails
// when its folder cannot be looked at.
Status may_follow(const std::string& path, const struct stat& link_st, std::string_view action,
                  bool* allowed) {
  const std::string dir = folder_of(path);
  struct stat dir_st;
  if (::stat(dir.empty() ? "." : dir.c_str(), &dir_st) != 0) {
    return Status::from_errno(std::string(action), path);
  }
  const bool shared = (dir_st.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
  *allowed = !shared || link_st.st_uid == ::geteuid() || link_st.st_uid == dir_st.st_uid;
  return Status();
}

// The path that the link at path names, read from the link's own folder.
Status read_link(const std::string& path, std::string_view action, std::string* next) {
  char text[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), text, sizeof text);
  if (n < 0) return Status::from_errno(std::string(action), path);
  if (static_cast<size_t>(n) == sizeof text) {
    errno = ENAMETOOLONG;
    return Status::from_errno(std::string(action), path);
  }
  const std::string named(text, static_cast<size_t>(n));
  *next = named.starts_with('/') ? named : folder_of(path) + named;
  return Status();
}

}  // namespace

Status follow_links(const std::string& path, std::string_view action, std::string* end) {
  std::string current = path;
  for (int links = 0;; ++links) {
    struct stat st;
    // What cannot be looked at is left to the open or create that follows.
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *end = std::move(current);
      return Status();
    }
    if (links == kMaxLinks) {
      errno = ELOOP;
      return Status::from_errno(std::string(action), path);
    }
    bool allowed = false;
    Status s = may_follow(current, st, action, &allowed);
    if (!s.ok()) return s;
    if (!allowed) return Status::error(std::string(action), current, kForeignLink);
    std::string next;
    s = read_link(current, action, &next);
    if (!s.ok()) return s;
    current = std::move(next);
  }
}

Status open_following(const std::string& path, int flags, mode_t mode, std::string_view action,
                      UniqueFd* fd) {
  *fd = UniqueFd();
  std::string end;
  Status s = follow_links(path, action, &end);
  if (!s.ok()) return s;
  *fd = UniqueFd(::open(end.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
  return fd->valid() ? Status() : Status::from_errno(std::string(action), path);
}

Status open_if_stream(const std::string& path, std::string_view action, UniqueFd* fd) {
  *fd = UniqueFd();
  std::string end;
  Status s = follow_links(path, action, &end);
  if (!s.ok()) return s;
  struct stat st;
  if (::lstat(end.c_str(), &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    return Status();
  }
  *fd = UniqueFd(::open(end.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  return fd->valid() ? Status() : Status::from_errno(std::string(action), path);
}

}  // namespace kvt
