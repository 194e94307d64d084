#include "common/link_rule.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/atomic_file.h"
#include "common/testing.h"

namespace kvt {
namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kMe = static_cast<uid_t>(-1);  // the caller, whoever runs the test

bool plant(const std::string& named, const std::string& link, uid_t user) {
  return plant_link(named, link, user == kMe ? ::geteuid() : user);
}

// A folder made for the case: its mode and owner (kMe: the caller).
struct Folder {
  mode_t mode;
  uid_t owner;
};

// One link of a chain: the folder it lies in (an index into the case's
// folders) and its owner.
struct Link {
  size_t folder;
  uid_t owner;
};

struct Case {
  const char* what;
  std::vector<Folder> folders;
  std::vector<Link> chain;  // chain[0] is the path written; the last names the victim
  bool victim_exists;
  size_t refused_link;  // the link named by the refusal; chain.size() when followed
};

bool needs_root(const Case& c) {
  for (const Folder& f : c.folders) {
    if (f.owner != kMe) return true;
  }
  for (const Link& l : c.chain) {
    if (l.owner != kMe) return true;
  }
  return false;
}

Status replace_by(const std::string& path, std::string_view bytes) {
  std::unique_ptr<AtomicFile> file;
  Status s = AtomicFile::create(path, &file);
  if (!s.ok()) return s;
  if (!write_all(file->fd(), bytes.data(), bytes.size())) return Status::from_errno("write", path);
  return file->commit();
}

Status append_to(const std::string& path, std::string_view bytes) {
  UniqueFd fd;
  Status s = open_following(path, O_WRONLY | O_APPEND | O_CREAT, 0644, "cannot write", &fd);
  if (!s.ok()) return s;
  return write_all(fd.get(), bytes.data(), bytes.size()) ? Status()
                                                         : Status::from_errno("write", path);
}

// Each case is written twice: replaced whole, and appended to in place.
void run(const Case& c) {
  for (const bool whole : {true, false}) {
    ScratchDir scratch;
    // Other users pass through the scratch folder to the case's folders.
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string victim = scratch.file("victim.conf");
    if (c.victim_exists) write_bytes(victim, "precious");
    std::vector<std::string> folders;
    for (const Folder& f : c.folders) {
      folders.push_back(scratch.file("shared" + std::to_string(folders.size())));
      ASSERT_EQ(::mkdir(folders.back().c_str(), 0700), 0);
      if (f.owner != kMe) {
        ASSERT_EQ(::chown(folders.back().c_str(), f.owner, f.owner), 0);
      }
      ASSERT_EQ(::chmod(folders.back().c_str(), f.mode), 0);
    }
    std::vector<std::string> links;
    for (size_t i = 0; i < c.chain.size(); ++i) {
      links.push_back(folders[c.chain[i].folder] + "/link" + std::to_string(i));
    }
    // Planted from the victim's end, each link naming the next one.
    for (size_t i = c.chain.size(); i-- > 0;) {
      const std::string named = i + 1 < links.size() ? links[i + 1] : victim;
      ASSERT_TRUE(plant(named, links[i], c.chain[i].owner)) << c.what << ": " << links[i];
    }
    const Status s = whole ? replace_by(links[0], "new") : append_to(links[0], "new");
    const char* how = whole ? " (replaced whole)" : " (appended to)";
    if (c.refused_link == c.chain.size()) {
      ASSERT_TRUE(s.ok()) << c.what << how << ": " << s.message();
      EXPECT_EQ(read_bytes(victim), whole || !c.victim_exists ? "new" : "preciousnew")
          << c.what << how;
      struct stat st;
      ASSERT_EQ(::lstat(links[0].c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.what << how << ": the link itself stays";
    } else {
      ASSERT_FALSE(s.ok()) << c.what << how;
      EXPECT_EQ(s.path(), links[c.refused_link]) << c.what << how;
      EXPECT_NE(s.cause().find("link of another user"), std::string::npos) << s.message();
      EXPECT_EQ(read_bytes(victim), c.victim_exists ? "precious" : "") << c.what << how;
      EXPECT_EQ(::access(victim.c_str(), F_OK) == 0, c.victim_exists) << c.what << how;
    }
  }
}

TEST(LinkRuleTest, FollowsALinkOnlyWhereNoOtherUserCouldHavePlantedIt) {
  const mode_t kShared = 01777, kOpen = 0777, kPrivate = 0755;
  const Case cases[] = {
      {"own link in a shared folder", {{kShared, kMe}}, {{0, kMe}}, true, 1},
      {"own dangling link in a shared folder", {{kShared, kMe}}, {{0, kMe}}, false, 1},
      {"own chain across two folders",
       {{kPrivate, kMe}, {kShared, kMe}},
       {{0, kMe}, {1, kMe}},
       true,
       2},
      {"own link in another user's shared folder", {{kShared, kNobody}}, {{0, kMe}}, true, 1},
      {"the folder owner's link", {{kShared, kNobody}}, {{0, kNobody}}, true, 1},
      {"another user's link in a shared folder", {{kShared, kMe}}, {{0, kNobody}}, true, 0},
      {"another user's dangling link in a shared folder",
       {{kShared, kMe}},
       {{0, kNobody}},
       false,
       0},
      {"another user's link in a folder that is not sticky",
       {{kOpen, kMe}},
       {{0, kNobody}},
       true,
       1},
      {"another user's link at the end of an own chain",
       {{kPrivate, kMe}, {kShared, kMe}},
       {{0, kMe}, {1, kMe}, {1, kNobody}},
       true,
       2},
  };
  bool skipped = false;
  for (const Case& c : cases) {
    if (needs_root(c) && ::geteuid() != 0) {
      skipped = true;
      continue;
    }
    run(c);
  }
  if (skipped)
    GTEST_SKIP() << "the cases of another user's links need root, to plant them as 65534";
}

TEST(LinkRuleTest, ADeviceIsOpenedOnlyThroughAnAllowedLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs root, to plant it as 65534";
  ScratchDir scratch;
  ASSERT_EQ(::chmod(scratch.path().c_str(), 01777), 0);
  const struct {
    const char* name;
    const char* named;  // nullptr: no link, the name is the file
    uid_t owner;
    bool ok, opened;
  } cases[] = {
      {"own", "/dev/null", kMe, true, true},  {"foreign", "/dev/null", kNobody, false, false},
      {"file", nullptr, kMe, true, false},    {"foreign-to-file", "file", kNobody, false, false},
      {"nothing", nullptr, kMe, true, false},
  };
  for (const auto& c : cases) {
    const std::string path = scratch.file(c.name);
    if (c.named) {
      ASSERT_TRUE(plant(c.named, path, c.owner)) << c.name;
    } else if (std::string_view(c.name) == "file") {
      write_bytes(path, "x");
    }
    UniqueFd fd(::open("/dev/null", O_RDONLY));
    const Status s = open_if_stream(path, "cannot open", &fd);
    EXPECT_EQ(s.ok(), c.ok) << c.name << ": " << s.message();
    EXPECT_EQ(fd.valid(), c.opened) << c.name;
  }
}

TEST(LinkRuleTest, ALoopOfLinksFails) {
  ScratchDir dir;
  const std::string a = dir.file("a"), b = dir.file("b");
  ASSERT_EQ(::symlink("b", a.c_str()), 0);
  ASSERT_EQ(::symlink("a", b.c_str()), 0);
  std::string end;
  const Status s = follow_links(a, "cannot replace", &end);
  EXPECT_EQ(s.message(), "cannot replace " + a + ": " + std::strerror(ELOOP));
  EXPECT_FALSE(replace_by(a, "x").ok());
}

}  // namespace
}  // namespace kvt
