// An error as a value: what was being done, the file it concerns and the
// cause, so that a message can always name all three.
#pragma once

#include <string>
#include <string_view>

namespace kvt {

class Status {
 public:
  // Success.
  Status() = default;
  // A failure to do action ("cannot open", "cannot write", ...; may be empty)
  // on the file at path (empty when no file is concerned), for cause.
  static Status error(std::string action, std::string path, std::string cause);
  // The same with errno's reason as the cause.
  static Status from_errno(std::string action, std::string path);

  bool ok() const { return cause_.empty(); }
  const std::string& action() const { return action_; }
  const std::string& path() const { return path_; }
  const std::string& cause() const { return cause_; }
  // "cannot open /x/KVT.DIC: No such file or directory"; the parts that are
  // empty are left out.
  std::string message() const;

 private:
  std::string action_;
  std::string path_;
  std::string cause_;  // empty on success
};

}  // namespace kvt
