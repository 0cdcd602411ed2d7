// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Platform/files/Paths.h"

using namespace nv::platform;

// Checks the path functions with tables of inputs and, for links, with a real temporary folder:
// standardized() and the two containment tests get paths that need not exist, while
// resolvingSymlinks() and canonical() are given real links.
TEST(Paths, Standardized) {
  // At the root a surplus ".." is dropped, but a relative path has to keep it: a/../../b becomes
  // ../b.
  const std::pair<const char*, const char*> cases[] = {
      {"/ws/a/", "/ws/a"}, {"/ws/./a//b", "/ws/a/b"}, {"/ws/a/../b", "/ws/b"}, {"/..", "/"},
      {"/", "/"},          {"/a/b/../../..", "/"},    {"a/../../b", "../b"},   {"./a/.", "a"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(paths::standardized(path), expected) << path;
}

TEST(Paths, ResolvingSymlinksKeepsTheMissingTail) {
  QTemporaryDir dir;
  // The temporary folder may itself be reached through a link; without this, the expected prefixes
  // could differ from the resolved ones.
  const QString real = QDir(dir.path()).canonicalPath();
  ASSERT_TRUE(QDir(real).mkdir("target"));
  ASSERT_TRUE(QFile::link(real + "/target", real + "/link"));
  EXPECT_EQ(paths::resolvingSymlinks(real + "/link"), real + "/target");
  // Only the part that exists can be resolved; "missing/deeper" is appended as it is, without the
  // final slash.
  EXPECT_EQ(paths::resolvingSymlinks(real + "/link/missing/deeper/"), real + "/target/missing/deeper");
  EXPECT_EQ(paths::canonical(real + "/link/./x/../y"), real + "/target/y");
  EXPECT_EQ(paths::resolvingSymlinks("/no-such-root-folder/a"), "/no-such-root-folder/a");
}

TEST(Paths, InsideAndStrictlyBelow) {
  struct Case {
    const char* path;
    const char* folder;
    bool inside;
    bool below;
  };
  // /ws/ab starts with the text /ws/a but is not in that folder: whole components count. A folder
  // is inside itself but not below itself.
  const Case cases[] = {
      {"/ws/a/b.md", "/ws/a", true, true}, {"/ws/ab", "/ws/a", false, false}, {"/ws/a", "/ws/a", true, false},
      {"/anything", "/", true, true},      {"/", "/", true, false},           {"/ws", "/ws/a", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paths::isInside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
    EXPECT_EQ(paths::isStrictlyBelow(c.path, c.folder), c.below) << c.path << " below " << c.folder;
  }
}
