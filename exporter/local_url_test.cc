#include "exporter/local_url.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

TEST(LocalUrlTest, TakesOnlyAddressesOfThisMachine) {
  const struct {
    std::string url;
    std::vector<std::string> addresses;  // empty: refused
    uint16_t port;
    std::string path;
  } cases[] = {
      {"http://127.0.0.1:8765", {"127.0.0.1"}, 8765, "/"},
      {"http://127.1.2.3:9/x", {"127.1.2.3"}, 9, "/x"},
      {"http://localhost", {"127.0.0.1", "::1"}, 80, "/"},
      {"http://LocalHost:8765/", {"127.0.0.1", "::1"}, 8765, "/"},
      {"http://[::1]:8765", {"::1"}, 8765, "/"},
      {"http://[::1]", {"::1"}, 80, "/"},
      {"http://128.0.0.1:8765", {}, 0, ""},
      {"http://10.0.0.1:8765", {}, 0, ""},
      {"http://127.0.0.1.example.com:8765", {}, 0, ""},
      {"http://localhost.example.com", {}, 0, ""},
      {"http://[::2]:8765", {}, 0, ""},
      {"http://[::ffff:8.8.8.8]", {}, 0, ""},
      {"http://0x7f.1:8765", {}, 0, ""},
      {"http://example.com", {}, 0, ""},
      {"https://127.0.0.1:8765", {}, 0, ""},
      {"127.0.0.1:8765", {}, 0, ""},
      {"http://127.0.0.1:0", {}, 0, ""},
      {"http://127.0.0.1:65536", {}, 0, ""},
      {"http://127.0.0.1:87a", {}, 0, ""},
      {"http://[::1", {}, 0, ""},
  };
  for (const auto& c : cases) {
    LocalUrl url;
    const Status s = parse_local_url(c.url, &url);
    EXPECT_EQ(s.ok(), !c.addresses.empty()) << c.url << ": " << s.message();
    if (!s.ok()) {
      EXPECT_EQ(s.path(), c.url);
      continue;
    }
    EXPECT_EQ(url.addresses, c.addresses) << c.url;
    EXPECT_EQ(url.port, c.port) << c.url;
    EXPECT_EQ(url.path, c.path) << c.url;
  }
}

}  // namespace
}  // namespace kvt
