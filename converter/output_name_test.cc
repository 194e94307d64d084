/*
 * Checks output_name with its default extension against a table of paths and expected names.
 */
#include "converter/output_name.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

TEST(OutputNameTest, BaseNameWithExtensionReplaced) {
  const std::pair<const char*, const char*> cases[] = {
      {"notes/Chapter-One.txt", "Chapter-One.jap"},
      {"letter", "letter.jap"},
      {".plan", ".plan.jap"},
      {"dir/.plan", ".plan.jap"},
      {"a.b.c", "a.b.jap"},
      {"story.jap", "story.jap"},
      {"/abs/path/Long-File-Name.text", "Long-File-Name.jap"},
      {"dir.d/noext", "noext.jap"},
  };
  // EXPECT_EQ goes on after a mismatch, so the path is printed to tell which row failed.
  for (const auto& [path, name] : cases) EXPECT_EQ(output_name(path), name) << path;
}

}  // namespace
}  // namespace kvt
