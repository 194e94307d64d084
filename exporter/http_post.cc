#include "exporter/http_post.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "common/unique_fd.h"

namespace kvt {
namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

// The value of header name (lower case) in headers, "" when none.
std::string header_value(std::string_view headers, std::string_view name) {
  size_t at = 0;
  while (at < headers.size()) {
    const size_t end = headers.find("\r\n", at);
    const std::string_view line =
        headers.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && lower(line.substr(0, colon)) == name) {
      std::string_view value = line.substr(colon + 1);
      while (value.starts_with(' ')) value.remove_prefix(1);
      while (value.ends_with(' ')) value.remove_suffix(1);
      return std::string(value);
    }
    if (end == std::string_view::npos) break;
    at = end + 2;
  }
  return "";
}

// Puts a chunked body together; *complete false while its last chunk is to come.
Status unchunk(std::string_view bytes, bool* complete, std::string* body) {
  *complete = false;
  body->clear();
  for (;;) {
    const size_t line_end = bytes.find("\r\n");
    if (line_end == std::string_view::npos) return Status();
    size_t size = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + line_end, size, 16);
    if (error != std::errc() || end == bytes.data())
      return Status::error("", "", "a chunk of the reply has no size");
    bytes.remove_prefix(line_end + 2);
    if (size == 0) {
      *complete = true;
      return Status();
    }
    if (bytes.size() < size + 2) return Status();
    body->append(bytes.substr(0, size));
    bytes.remove_prefix(size + 2);
  }
}

Status connect_to(const LocalUrl& url, UniqueFd* out) {
  int reason = ECONNREFUSED;
  for (const std::string& address : url.addresses) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
      v4->sin_family = AF_INET;
      v4->sin_port = htons(url.port);
      length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
      v6->sin6_family = AF_INET6;
      v6->sin6_port = htons(url.port);
      length = sizeof *v6;
    } else {
      continue;
    }
    UniqueFd fd(::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return Status::from_errno("cannot connect to", url.host);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&storage), length) == 0) {
      *out = std::move(fd);
      return Status();
    }
    reason = errno;
  }
  return Status::error("cannot connect to", url.host, std::strerror(reason));
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

Status parse_http_reply(std::string_view bytes, bool at_end, bool* complete, HttpReply* reply) {
  *complete = false;
  const size_t head_end = bytes.find(kHeaderEnd);
  if (head_end == std::string_view::npos) {
    return at_end ? Status::error("", "", "no HTTP reply") : Status();
  }
  const std::string_view head = bytes.substr(0, head_end);
  const std::string_view rest = bytes.substr(head_end + kHeaderEnd.size());
  if (!head.starts_with("HTTP/1.") || head.size() < 12 || head[8] != ' ')
    return Status::error("", "", "no HTTP reply");
  const auto [end, error] = std::from_chars(head.data() + 9, head.data() + 12, reply->status);
  if (error != std::errc() || end != head.data() + 12)
    return Status::error("", "", "no HTTP status in the reply");
  const std::string_view headers = head.substr(
      head.find("\r\n") == std::string_view::npos ? head.size() : head.find("\r\n") + 2);
  if (lower(header_value(headers, "transfer-encoding")).find("chunked") != std::string::npos) {
    const Status s = unchunk(rest, complete, &reply->body);
    if (s.ok() && !*complete && at_end)
      return Status::error("", "", "the connection ended inside the reply");
    return s;
  }
  const std::string length = header_value(headers, "content-length");
  if (length.empty()) {
    *complete = at_end;
    reply->body = std::string(rest);
    return Status();
  }
  size_t size = 0;
  const auto [len_end, len_error] =
      std::from_chars(length.data(), length.data() + length.size(), size);
  if (len_error != std::errc() || len_end != length.data() + length.size())
    return Status::error("", "", "the reply's Content-Length is no number");
  if (rest.size() < size) {
    return at_end ? Status::error("", "", "the connection ended inside the reply") : Status();
  }
  *complete = true;
  reply->body = std::string(rest.substr(0, size));
  return Status();
}

Status http_post(const LocalUrl& url, std::string_view body, HttpReply* reply,
                 int timeout_seconds) {
  UniqueFd fd;
  Status s = connect_to(url, &fd);
  if (!s.ok()) return s;
  const timeval timeout{timeout_seconds, 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  const std::string request =
      "POST " + url.path + " HTTP/1.1\r\nHost: " + url.host +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nConnection: close\r\n\r\n";
  if (!send_all(fd.get(), request) || !send_all(fd.get(), body))
    return Status::from_errno("cannot send to", url.host);
  std::string received;
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::recv(fd.get(), chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      return errno == EAGAIN || errno == EWOULDBLOCK
                 ? Status::error("no reply from", url.host,
                                 "nothing came for " + std::to_string(timeout_seconds) + " s")
                 : Status::from_errno("cannot read the reply of", url.host);
    }
    received.append(chunk, static_cast<size_t>(n));
    bool complete = false;
    s = parse_http_reply(received, n == 0, &complete, reply);
    if (!s.ok()) return Status::error("cannot read the reply of", url.host, s.cause());
    if (complete) return Status();
  }
}

}  // namespace kvt
