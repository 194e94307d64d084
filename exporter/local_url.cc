#include "exporter/local_url.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cstring>

namespace kvt {
namespace {

constexpr std::string_view kScheme = "http://";

bool is_loopback_v4(const std::string& text) {
  in_addr address{};
  return ::inet_pton(AF_INET, text.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

bool is_loopback_v6(const std::string& text) {
  in6_addr address{};
  return ::inet_pton(AF_INET6, text.c_str(), &address) == 1 &&
         std::memcmp(&address, &in6addr_loopback, sizeof address) == 0;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

}  // namespace

Status parse_local_url(std::string_view url, LocalUrl* out) {
  *out = LocalUrl();
  out->text = std::string(url);
  const auto refuse = [&](const std::string& cause) {
    return Status::error("cannot use the address", std::string(url), cause);
  };
  if (!url.starts_with(kScheme)) return refuse("only http:// addresses are used");
  std::string_view rest = url.substr(kScheme.size());
  const size_t slash = rest.find('/');
  if (slash != std::string_view::npos) out->path = std::string(rest.substr(slash));
  const std::string_view authority = rest.substr(0, slash);
  out->host = std::string(authority);
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return refuse("its [ has no ]");
    host = authority.substr(1, close - 1);
    port = authority.substr(close + 1);
    if (!port.empty() && !port.starts_with(':')) return refuse("no port behind ]");
  } else {
    const size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    if (colon != std::string_view::npos) port = authority.substr(colon);
  }
  if (!port.empty()) {
    port.remove_prefix(1);
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), out->port);
    if (port.empty() || error != std::errc() || end != port.data() + port.size() || out->port == 0)
      return refuse("its port is no number from 1 to 65535");
  }
  const std::string name(host);
  if (equal_ignoring_case(name, "localhost")) {
    out->addresses = {"127.0.0.1", "::1"};
  } else if (authority.starts_with('[') ? is_loopback_v6(name) : is_loopback_v4(name)) {
    out->addresses = {name};
  } else {
    return refuse("it is no address of this machine (localhost, 127.0.0.0/8, [::1])");
  }
  return Status();
}

}  // namespace kvt
