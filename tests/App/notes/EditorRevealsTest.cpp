// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "App/notes/EditorReveals.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

// Exercises the store of a pending editor reveal: requests replace one another, a take needs both
// the right document and the current generation, and discarding or clearing drops what is left.
// The fixture makes two notes and a link to their folder, so one note can be reached by two paths.
// Each test builds its own EditorReveals, so the expected generations follow from the order of
// calls in that test.
class EditorRevealsTest : public nv::testing::FileSandbox {
 protected:
  void SetUp() override {
    nv::testing::FileSandbox::SetUp();
    QDir().mkpath(path(QStringLiteral("docs")));
    write(path(QStringLiteral("docs/a.md")), "a");
    write(path(QStringLiteral("docs/b.md")), "b");
    QFile::link(path(QStringLiteral("docs")), path(QStringLiteral("link")));
  }
};

TEST_F(EditorRevealsTest, TakesTheLatestRevealOnce) {
  EditorReveals reveals;
  const QString a = path(QStringLiteral("docs/a.md"));
  reveals.request(EditorReveal::heading(QStringLiteral("Intro")), a);
  const int older = reveals.generation();
  reveals.request(EditorReveal::find(QStringLiteral("term"), 3), a);
  EXPECT_EQ(reveals.generation(), older + 1);

  // An outdated generation takes nothing and leaves the newer reveal in place for a caller that
  // holds the current one.
  EXPECT_FALSE(reveals.take(a, older));
  EXPECT_TRUE(reveals.isPending(a));
  EXPECT_EQ(reveals.pending(a), EditorReveal::find(QStringLiteral("term"), 3));
  EXPECT_FALSE(reveals.take(path(QStringLiteral("docs/b.md")), reveals.generation()));
  EXPECT_EQ(reveals.take(a, reveals.generation()), EditorReveal::find(QStringLiteral("term"), 3));
  EXPECT_FALSE(reveals.take(a, reveals.generation()));
  // Taking leaves the generation alone; only the second request moved it on.
  EXPECT_EQ(reveals.generation(), older + 1);
}

TEST_F(EditorRevealsTest, MatchesDocumentsByTheirOnePath) {
  EditorReveals reveals;
  reveals.request(EditorReveal::history(std::nullopt), path(QStringLiteral("docs/a.md")));
  EXPECT_TRUE(reveals.isPending(path(QStringLiteral("link/a.md"))));
  // Both the dot segments and the link must be resolved before this equals docs/a.md.
  EXPECT_TRUE(reveals.isPending(path(QStringLiteral("docs/../link/./a.md"))));
  EXPECT_FALSE(reveals.isPending(path(QStringLiteral("docs/b.md"))));
  EXPECT_FALSE(reveals.isPending(std::nullopt));
  EXPECT_FALSE(reveals.pending(std::nullopt));
}

TEST_F(EditorRevealsTest, DiscardKeepsOnlyTheRevealOfTheGivenDocument) {
  EditorReveals reveals;
  // With nothing pending, a discard does not count as a change.
  reveals.discard(path(QStringLiteral("docs/a.md")));
  EXPECT_EQ(reveals.generation(), 0);

  reveals.request(EditorReveal::heading(QStringLiteral("Intro")), path(QStringLiteral("docs/a.md")));
  // The argument names the document whose reveal is kept, here through the link, so the generation
  // stays at 1.
  reveals.discard(path(QStringLiteral("link/a.md")));
  EXPECT_EQ(reveals.generation(), 1);
  EXPECT_TRUE(reveals.isPending(path(QStringLiteral("docs/a.md"))));

  int notified = 0;
  QObject::connect(&reveals, &platform::ObservableObject::didChange, [&](const QString&) { ++notified; });
  reveals.discard(path(QStringLiteral("docs/b.md")));
  EXPECT_EQ(reveals.generation(), 2);
  EXPECT_EQ(notified, 1);
  EXPECT_FALSE(reveals.isPending(path(QStringLiteral("docs/a.md"))));

  // Clearing advances the generation even though the discard above already left nothing pending.
  reveals.clear();
  EXPECT_EQ(reveals.generation(), 3);
}

}  // namespace
}  // namespace nv
