// SPDX-License-Identifier: GPL-3.0-or-later
// The versions sheet on a conflict made by hand: the picker's items in the
// order given, what each kind of version shows, the date, scrolling back to
// the top, and what "Copy Version" leaves on the clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QTest>

#include "App/shell/CloudVersionsView.h"
#include "Editor/documents/MarkdownFile.h"
#include "Platform/files/UserDefaults.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

// Builds CloudVersionsView on invented conflicts and checks it through its own widgets. Each
// version is made from raw bytes, with an id taken from the first eight of them in hex, so "first"
// becomes "6669727374". The fixture owns the view and the settings it is given; tests pick a
// version, then read the labels, buttons, scroll bar or clipboard. Only the tests that need layout
// or dismissal show the window.
CloudDocumentVersion conflictVersionOf(const QByteArray& data, std::optional<double> modified = std::nullopt) {
  return {QString::fromLatin1(data.left(8).toHex()), data, modified};
}

class CloudVersionsViewTest : public ::testing::Test {
 protected:
  // Replaces the fixture's view, so a reference returned by an earlier call is dead afterwards.
  CloudVersionsView& make(QList<CloudDocumentVersion> versions) {
    view = std::make_unique<CloudVersionsView>(
        CloudConflict{QUuid::createUuid(), QStringLiteral("/ws/notes/Travel plans.md"), std::move(versions)},
        look.get());
    return *view;
  }
  QString shown() const { return view->contentLabel()->text(); }

  // Declared before view, and so destroyed after it, because the view is given only a raw pointer.
  std::unique_ptr<platform::UserDefaults> look = platform::UserDefaults::inMemory();
  std::unique_ptr<CloudVersionsView> view;
};

TEST_F(CloudVersionsViewTest, EachKindOfVersionShowsItsTextOrWhyNot) {
  // 2026-03-05 14:07 UTC, counted from 2001.
  const double modified = 1772719620.0 - 978307200.0;
  // The three versions cover readable text, no bytes at all, and bytes 0xff and 0xfe, which never
  // occur in UTF-8.
  CloudVersionsView& v = make(
      {conflictVersionOf("# Plan\n\nRome", modified), conflictVersionOf(""), conflictVersionOf("bad \xff\xfe bytes")});
  EXPECT_EQ(v.windowTitle(), QStringLiteral("Synced Versions"));
  EXPECT_EQ(v.picker()->accessibleName(), QStringLiteral("Synced Versions"));
  EXPECT_EQ(v.fileLabel()->accessibleName(), QStringLiteral("Travel plans.md"));
  ASSERT_EQ(v.picker()->count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v.picker()->itemText(i), QStringLiteral("Version %1").arg(i + 1));
  EXPECT_EQ(v.picker()->currentIndex(), 0);
  EXPECT_EQ(v.minimumSize(), QSize(460, 320));
  EXPECT_EQ(v.size(), QSize(560, 400));

  const struct {
    int index;
    QString text;
    bool copyable;
    bool dated;
  } cases[] = {
      {0, QStringLiteral("# Plan\n\nRome"), true, true},
      {1, QStringLiteral("This version is empty."), false, false},
      {2, QStringLiteral("The file isn’t valid UTF-8."), false, false},
  };
  for (const auto& c : cases) {
    // Index 0 is already current, so the first round checks what the view shows on opening, with
    // no change signal involved.
    v.picker()->setCurrentIndex(c.index);
    EXPECT_EQ(v.selection(), c.index);
    EXPECT_EQ(shown(), c.text) << c.index;
    EXPECT_EQ(v.copyButton()->isEnabled(), c.copyable) << c.index;
    // The window is never shown here, so isVisible would be false for every label; isHidden tells
    // whether the label itself was hidden.
    EXPECT_EQ(!v.dateLabel()->isHidden(), c.dated) << c.index;
    EXPECT_EQ(v.contentLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse), c.copyable);
  }
  v.picker()->setCurrentIndex(0);
  // Only the year is compared, as the rest depends on locale and time zone; 5 March falls in 2026
  // in all of them.
  EXPECT_TRUE(v.dateLabel()->text().contains(QStringLiteral("2026"))) << v.dateLabel()->text().toStdString();
}

TEST_F(CloudVersionsViewTest, CopyVersionReplacesTheClipboardWithExactlyTheText) {
  // The CRLF, the lone LF and the non-ASCII characters would reveal any line-ending or encoding
  // change on the way.
  const QString text = QStringLiteral("line one\r\nline two — ✓\n");
  CloudVersionsView& v = make({conflictVersionOf("first"), conflictVersionOf(MarkdownFile::encode(text))});
  auto* before = new QMimeData;
  before->setHtml(QStringLiteral("<b>old</b>"));
  before->setText(QStringLiteral("old"));
  // The clipboard takes ownership of the data, so it is not deleted here.
  QApplication::clipboard()->setMimeData(before);

  v.picker()->setCurrentIndex(1);
  v.copyButton()->click();
  const QMimeData* now = QApplication::clipboard()->mimeData();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->text(), text);
  EXPECT_FALSE(now->hasHtml());

  // Nothing to copy leaves the clipboard alone.
  CloudVersionsView& empty = make({conflictVersionOf(""), conflictVersionOf("x")});
  // Called directly, because the button is disabled for an empty version and a click would never
  // reach the copy.
  empty.copyVersion();
  EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), text);
}

TEST_F(CloudVersionsViewTest, ChoosingAnotherVersionShowsItFromTheTop) {
  QByteArray longText;
  for (int i = 0; i < 300; ++i) longText += "line " + QByteArray::number(i) + "\n";
  // The second text is long too. A short one would shrink the scroll range and force the bar to 0
  // by itself, proving nothing.
  CloudVersionsView& v = make({conflictVersionOf(longText), conflictVersionOf("second\n" + longText)});
  v.show();
  QScrollBar* bar = v.scrollArea()->verticalScrollBar();
  // The range exists only once the shown window has been laid out, so the test waits for it before
  // scrolling.
  ASSERT_TRUE(testwait::until([&] { return bar->maximum() > 0; }));
  bar->setValue(bar->maximum());
  v.picker()->setCurrentIndex(1);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(shown().startsWith(QStringLiteral("second\n")));
}

TEST_F(CloudVersionsViewTest, EscapeAndCloseDismiss) {
  for (const bool escape : {true, false}) {
    CloudVersionsView& v = make({conflictVersionOf("a"), conflictVersionOf("b")});
    int finished = 0;
    QObject::connect(&v, &QDialog::finished, [&] { ++finished; });
    v.show();
    if (escape) {
      QTest::keyClick(&v, Qt::Key_Escape);
    } else {
      v.closeButton()->click();
    }
    // Exactly one signal is expected either way, so neither path may finish the dialog twice.
    EXPECT_EQ(finished, 1) << escape;
    EXPECT_FALSE(v.isVisible());
  }
}

}  // namespace
}  // namespace nv
