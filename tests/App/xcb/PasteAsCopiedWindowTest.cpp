// SPDX-License-Identifier: GPL-3.0-or-later
// The built program pasting plain text another program put on the X
// clipboard (this test's process owns the clipboard and answers the paste),
// Ctrl+V typed as a user types it: the note on disk holds the text exactly
// as copied, its spaces at either end, blank lines, indents and list lines.
#include <QClipboard>
#include <QGuiApplication>

#include "tests/App/NoteFolderWindow.h"

namespace nv {
namespace {

using testing::noteFolderRead;
using testing::noteFolderScreenshot;

using PasteAsCopiedTest = testing::NoteFolderWindowTest;

TEST_F(PasteAsCopiedTest, PlainTextIsSavedExactlyAsCopied) {
  openWorkspace();
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Each paste replaces the whole note (Ctrl+A first), so the file must
  // then be the clipboard's text itself.
  const struct {
    const char* name;
    QByteArray copied;
  } cases[] = {
      {"spaces at both ends", "  two spaces before, three after   "},
      {"blank lines around a line", "\n\nbetween blank lines\n\n\n"},
      {"list lines", "- first item\n- second item\n\n-  spaced item \n"},
      {"an indented block and a trailing line break", "    indented code\n      deeper\nplain line\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clipboard->setText(QString::fromUtf8(c.copied));
    ASSERT_TRUE(testwait::until([&] { return clipboard->ownsClipboard(); }));
    ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+v")));
    EXPECT_TRUE(testwait::until([&] { return noteFolderRead(note()) == c.copied; }, 15000))
        << "saved: [" << noteFolderRead(note()).toStdString() << "]";
  }

  // Pasted in the middle of a line: "two " between "one " and "three".
  clipboard->setText(QStringLiteral("two "));
  ASSERT_TRUE(testwait::until([&] { return clipboard->ownsClipboard(); }));
  ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(norvel_->type(QStringLiteral("one three")));
  ASSERT_TRUE(norvel_->key(QStringLiteral("Home")));
  for (int step = 0; step < 4; ++step) ASSERT_TRUE(norvel_->key(QStringLiteral("Right")));
  ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+v")));
  EXPECT_TRUE(testwait::until([&] { return noteFolderRead(note()) == "one two three"; }, 15000))
      << "saved: [" << noteFolderRead(note()).toStdString() << "]";
  noteFolderScreenshot(QStringLiteral("paste-as-copied"));
  norvel_->kill();
}

}  // namespace
}  // namespace nv
