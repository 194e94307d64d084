#include "exporter/http_post.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

TEST(HttpPostTest, ReadsAReplyOnceItIsWhole) {
  const std::string ok_head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
  const struct {
    std::string bytes;
    bool at_end;
    bool complete;
    std::string body;   // when complete
    std::string cause;  // of a failure
  } cases[] = {
      {ok_head + "Content-Length: 5\r\n\r\nhello", false, true, "hello", ""},
      {ok_head + "content-length:  5 \r\n\r\nhello, and more", false, true, "hello", ""},
      {ok_head + "Content-Length: 5\r\n\r\nhel", false, false, "", ""},
      {ok_head + "Content-Length: 5\r\n\r\nhel", true, false, "",
       "the connection ended inside the reply"},
      {ok_head + "Content-Length: x\r\n\r\nhel", false, false, "",
       "the reply's Content-Length is no number"},
      {ok_head + "\r\n{\"a\":1}", false, false, "", ""},
      {ok_head + "\r\n{\"a\":1}", true, true, "{\"a\":1}", ""},
      {ok_head + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", false, true,
       "abcde", ""},
      {ok_head + "Transfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n", false, true,
       "0123456789", ""},
      {ok_head + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", false, false, "", ""},
      {ok_head + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", true, false, "",
       "the connection ended inside the reply"},
      {ok_head + "Transfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n", false, false, "",
       "a chunk of the reply has no size"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2", false, false, "", ""},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2", true, false, "", "no HTTP reply"},
      {"SSH-2.0-OpenSSH\r\n\r\n", false, false, "", "no HTTP reply"},
      {"HTTP/1.1 2x0 OK\r\n\r\n", false, false, "", "no HTTP status in the reply"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    bool complete = true;
    HttpReply reply;
    const Status s = parse_http_reply(c.bytes, c.at_end, &complete, &reply);
    EXPECT_EQ(s.ok() ? "" : s.cause(), c.cause);
    EXPECT_EQ(complete, c.complete);
    if (!complete) continue;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, c.body);
  }
}

TEST(HttpPostTest, ReadsTheStatus) {
  bool complete = false;
  HttpReply reply;
  ASSERT_TRUE(parse_http_reply("HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\n\r\n", false,
                               &complete, &reply)
                  .ok());
  EXPECT_TRUE(complete);
  EXPECT_EQ(reply.status, 403);
}

}  // namespace
}  // namespace kvt
