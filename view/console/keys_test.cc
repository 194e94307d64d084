#include "view/console/keys.h"

#include <gtest/gtest.h>

#include "view/console/fake_device.h"

namespace kvt {
namespace {

std::string decode(const std::string& in, std::vector<Key>* keys_out = nullptr,
                   const std::string& encoding = "UTF-8") {
  KeyDecoder d(encoding, {{"\x1b[99z", 0x3B}});
  std::vector<Key> keys;
  d.feed(in, &keys);
  d.flush(&keys);
  std::string out;
  for (const Key& k : keys) out += k.dos;
  if (keys_out) *keys_out = keys;
  return out;
}

TEST(KeyDecoder, SpecialKeysBecomeZeroAndScanCode) {
  const struct {
    const char* name;
    std::string in;
    std::string dos;
  } cases[] = {
      {"up, normal mode", "\x1b[A", {'\0', 0x48}},
      {"up, application mode", "\x1bOA", {'\0', 0x48}},
      {"down", "\x1b[B", {'\0', 0x50}},
      {"left", "\x1b[D", {'\0', 0x4B}},
      {"right", "\x1bOC", {'\0', 0x4D}},
      {"page up", "\x1b[5~", {'\0', 0x49}},
      {"page down", "\x1b[6~", {'\0', 0x51}},
      {"F1 xterm", "\x1bOP", {'\0', 0x3B}},
      {"F1 rxvt", "\x1b[11~", {'\0', 0x3B}},
      {"F1 linux console", "\x1b[[A", {'\0', 0x3B}},
      {"F5", "\x1b[15~", {'\0', 0x3F}},
      {"F6", "\x1b[17~", {'\0', 0x40}},
      {"F2", "\x1bOQ", {'\0', 0x3C}},
      {"home", "\x1b[H", {'\0', 0x47}},
      {"shift-tab", "\x1b[Z", {'\0', 0x0F}},
      {"from the terminal's own table", "\x1b[99z", {'\0', 0x3B}},
      {"enter", "\r", "\r"},
      {"backspace", "\x7f", "\b"},
      {"unknown sequence swallowed", "\x1b[1;5A", ""},
      {"alt chord dropped", "\x1bx", ""},
      {"lone escape", "\x1b", "\x1b"},
      {"typed ASCII", "Hi;", "Hi;"},
      {"typed kana to Shift-JIS", "\xe3\x81\x82", "\x82\xa0"},
      {"half-width kana", "\xef\xbd\xb1", "\xb1"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.in), c.dos) << c.name;
}

TEST(KeyDecoder, CharacterWithoutShiftJisFormIsAKeyWithoutBytes) {
  std::vector<Key> keys;
  EXPECT_EQ(decode("\xf0\x9f\x98\x80", &keys), "");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_TRUE(keys[0].typed);
}

TEST(KeyDecoder, BrokenCharacterTakesNoByteThatFollowsIt) {
  const struct {
    const char* name;
    std::string in;
    std::string dos;
    size_t keys;  // the broken character is one key without bytes
  } cases[] = {
      {"lead byte before an arrow", "\xc3\x1b[D", {'\0', 0x4B}, 2},
      {"lead byte before Enter", "\xc3\r", "\r", 2},
      {"three-byte character cut before a letter",
       "\xe3\x81"
       "a",
       "a", 2},
      {"lead byte before a character", "\xc3\xe3\x81\x82", "\x82\xa0", 2},
      {"stray continuation byte",
       "\x81"
       "b",
       "b", 2},
  };
  for (const auto& c : cases) {
    std::vector<Key> keys;
    EXPECT_EQ(decode(c.in, &keys), c.dos) << c.name;
    EXPECT_EQ(keys.size(), c.keys) << c.name;
  }
}

TEST(KeyDecoder, TypedTextIsDecodedByTheLocalesEncoding) {
  const struct {
    const char* name;
    std::string in;
    std::string dos;
    size_t keys;
  } cases[] = {
      {"kana", "\xa4\xa2", "\x82\xa0", 1},
      {"kanji and ASCII", "\xb4\xc1x",
       "\x8a\xbf"
       "x",
       2},
      {"half-width kana behind its single shift", "\x8e\xb1", "\xb1", 1},
      {"supplementary kanji without a Shift-JIS form", "\x8f\xb0\xa1", "", 1},
      {"lead byte before an arrow", "\xa4\x1b[D", {'\0', 0x4B}, 2},
      {"lead byte before Enter", "\xa4\r", "\r", 2},
      {"single shift before a letter", "\x8ex", "x", 2},
  };
  for (const auto& c : cases) {
    std::vector<Key> keys;
    EXPECT_EQ(decode(c.in, &keys, "EUC-JP"), c.dos) << c.name;
    EXPECT_EQ(keys.size(), c.keys) << c.name;
  }
}

TEST(KeyDecoder, CharacterCutAcrossReadsIsOneKey) {
  const struct {
    const char* encoding;
    std::string first, second, dos;
  } cases[] = {
      {"UTF-8", "\xe3", "\x81\x82", "\x82\xa0"},
      {"UTF-8", "\xe3\x81", "\x82", "\x82\xa0"},
      {"EUC-JP", "\xa4", "\xa2", "\x82\xa0"},
      {"EUC-JP", "\x8f\xb0", "\xa1", ""},
  };
  for (const auto& c : cases) {
    KeyDecoder d(c.encoding, {});
    std::vector<Key> keys;
    d.feed(c.first, &keys);
    EXPECT_TRUE(keys.empty()) << c.encoding;
    d.feed(c.second, &keys);
    ASSERT_EQ(keys.size(), 1u) << c.encoding;
    EXPECT_EQ(keys[0].dos, c.dos) << c.encoding;
    EXPECT_TRUE(keys[0].typed) << c.encoding;
  }
}

TEST(KeyDecoder, RefusedBytesGiveTheSameKeysHoweverTheReadsCutThem) {
  const struct {
    const char* encoding;
    std::string in;
  } cases[] = {
      {"UTF-8", "(W\x9c\x98\xffP"},
      {"UTF-8",
       "\xe3\x81"
       "a\xc3\r"},
      {"EUC-JP", "\xa4\xff\x8e\xa4\xa2"},
  };
  for (const auto& c : cases) {
    std::vector<Key> whole, bytewise;
    KeyDecoder at_once(c.encoding, {});
    at_once.feed(c.in, &whole);
    at_once.flush(&whole);
    KeyDecoder byte_by_byte(c.encoding, {});
    for (char b : c.in) byte_by_byte.feed(std::string(1, b), &bytewise);
    byte_by_byte.flush(&bytewise);
    ASSERT_EQ(whole.size(), bytewise.size()) << c.in;
    for (size_t i = 0; i < whole.size(); ++i) {
      EXPECT_EQ(whole[i].dos, bytewise[i].dos) << c.in;
      EXPECT_EQ(whole[i].typed, bytewise[i].typed) << c.in;
    }
  }
}

TEST(KeyDecoder, SequenceSplitAcrossReadsWaits) {
  KeyDecoder d("UTF-8", {});
  std::vector<Key> keys;
  d.feed("\x1b[", &keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(d.pending());
  d.feed("B", &keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].dos, std::string({'\0', 0x50}));
}

TEST(Keyget, CodesAndAliases) {
  const struct {
    const char* name;
    std::string in;
    int code;
  } cases[] = {
      {"Down key", "\x1b[B", kDown},
      {"capital P", "P", kDown},
      {"lower-case p ignored", "pP", kDown},
      {"capital H", "H", kUp},
      {"capital K", "K", kLeft},
      {"capital M", "M", kRight},
      {"capital I", "I", kPgUp},
      {"capital Q", "Q", kPgDn},
      {"semicolon", ";", kF1},
      {"question mark", "?", kF5},
      {"at sign", "@", kF6},
      {"Ctrl-M", "\r", kEnter},
      {"F2 F3 F4 Home End Ins Del Esc Tab ignored",
       "\x1bOQ\x1bOR\x1bOS\x1b[H\x1b[F\x1b[2~\x1b[3~\x1b\x1b\t\x1bOP", kF1},
  };
  for (const auto& c : cases) {
    FakeVideo f;
    f.device.type(c.in);
    EXPECT_EQ(f.video.keyget(), c.code) << c.name;
  }
}

}  // namespace
}  // namespace kvt
