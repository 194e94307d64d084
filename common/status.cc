#include "common/status.h"

#include <cerrno>
#include <cstring>

namespace kvt {

Status Status::error(std::string action, std::string path, std::string cause) {
  Status s;
  s.action_ = std::move(action);
  s.path_ = std::move(path);
  s.cause_ = cause.empty() ? "failed" : std::move(cause);
  return s;
}

Status Status::from_errno(std::string action, std::string path) {
  return error(std::move(action), std::move(path), std::strerror(errno));
}

std::string Status::message() const {
  std::string out = action_;
  if (!path_.empty()) out += (out.empty() ? "" : " ") + path_;
  if (!out.empty()) out += ": ";
  return out + cause_;
}

}  // namespace kvt
