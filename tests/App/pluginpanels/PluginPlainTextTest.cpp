// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin panel's text box: every way out of it (the copy key, the
// routed "copy" action, its context menu, the selection data that drags and
// PRIMARY take) asks the copy authorisation at that moment, and a refusal
// leaves the clipboard as it was; the copy is exactly the given text, line
// breaks included; an update with the same text keeps the selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <memory>
#include <optional>

#include "App/pluginpanels/PluginPlainText.h"
#include "App/pluginpanels/PluginPlainTextView.h"

namespace nv {
namespace {

using BoxTextView = PluginPlainText::TextView;

void selectInBox(BoxTextView& view, int start, int end) {
  QTextCursor cursor = view.textCursor();
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  view.setTextCursor(cursor);
}

QString boxClipboardText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data ? data->text() : QString();
}

enum class CopyPath { copyKey, copyAction, menuCopy, selectionData };

// Takes the selection out by `path`; the text it carried, if any.
std::optional<QString> takeOutOfBox(BoxTextView& view, CopyPath path) {
  switch (path) {
    case CopyPath::copyKey:
      QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
      break;
    case CopyPath::copyAction:
      EXPECT_TRUE(view.respondsToAction(QStringLiteral("copy")));
      view.performAction(QStringLiteral("copy"), nullptr);
      break;
    case CopyPath::menuCopy: {
      const std::unique_ptr<QMenu> menu(view.makeContextMenu());
      auto* copy = menu->findChild<QAction*>(QStringLiteral("copy"));
      EXPECT_NE(copy, nullptr);
      if (copy) copy->trigger();
      break;
    }
    case CopyPath::selectionData: {
      // What a drag would carry (offscreen there is no PRIMARY to keep).
      const std::unique_ptr<QMimeData> data(view.createMimeDataFromSelection());
      if (!data || data->formats().isEmpty()) return std::nullopt;
      EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")});
      return data->text();
    }
  }
  if (boxClipboardText() == QStringLiteral("before")) return std::nullopt;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")});
  return data->text();
}

TEST(PluginPlainTextTest, EveryPathCopiesOnlyWhatTheAuthorisationAllowsAtThatMoment) {
  enum class Predicate { none, refuses, allows };
  struct Case {
    Predicate predicate;
    bool selected;
    std::optional<QString> carried;
    int asked;
  };
  const Case cases[] = {
      {Predicate::none, true, std::nullopt, 0},
      {Predicate::refuses, true, std::nullopt, 1},
      {Predicate::allows, true, QStringLiteral("beta"), 1},
      {Predicate::allows, false, std::nullopt, 0},
      {Predicate::refuses, false, std::nullopt, 0},
  };
  for (const CopyPath path : {CopyPath::copyKey, CopyPath::copyAction, CopyPath::menuCopy, CopyPath::selectionData}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "path " << int(path) << ", predicate " << int(c.predicate) << ", selected "
                                        << c.selected);
      PluginPlainText box;
      box.setText(QStringLiteral("alpha beta gamma"));
      int asked = 0;
      if (c.predicate != Predicate::none) {
        box.setAuthorizeCopy([&asked, allows = c.predicate == Predicate::allows] {
          ++asked;
          return allows;
        });
      }
      BoxTextView& view = box.textView();
      selectInBox(view, 6, c.selected ? 10 : 6);
      QGuiApplication::clipboard()->setText(QStringLiteral("before"));
      EXPECT_EQ(takeOutOfBox(view, path), c.carried);
      EXPECT_EQ(asked, c.asked);
      if (!c.carried) {
        EXPECT_EQ(boxClipboardText(), QStringLiteral("before"));
      }
    }
  }
}

TEST(PluginPlainTextTest, TheAuthorisationIsAskedAtEveryAttemptAndTheCopyIsTheGivenText) {
  PluginPlainText box;
  // CR LF, U+2029 and a lone CR are each one break in the shown document.
  const QString text = QStringLiteral("a\r\nb\u2029c\rd");
  box.setText(text);
  int asked = 0;
  box.setAuthorizeCopy([&] { return ++asked > 1; });
  BoxTextView& view = box.textView();
  view.selectAll();
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  EXPECT_FALSE(view.copySelection());
  EXPECT_EQ(boxClipboardText(), QStringLiteral("before"));
  EXPECT_TRUE(view.copySelection());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(boxClipboardText(), text);

  // A part after the CR LF maps back to the same code units.
  selectInBox(view, 2, 5);
  EXPECT_EQ(view.selectedSourceText(), QStringLiteral("b\u2029c"));
  selectInBox(view, 1, 2);
  EXPECT_EQ(view.selectedSourceText(), QStringLiteral("\r\n"));
}

TEST(PluginPlainTextTest, TheBoxIsReadOnlyAndKeepsItsSelectionAcrossAnUpdateWithTheSameText) {
  PluginPlainText box;
  box.setText(QStringLiteral("<b>markup</b> stays text"));
  BoxTextView& view = box.textView();
  EXPECT_EQ(view.toPlainText(), QStringLiteral("<b>markup</b> stays text"));
  EXPECT_TRUE(view.isReadOnly());
  EXPECT_FALSE(view.isUndoRedoEnabled());
  EXPECT_FALSE(view.acceptDrops());
  EXPECT_EQ(view.document()->documentMargin(), 8);
  selectInBox(view, 3, 9);
  QTest::keyClicks(&view, QStringLiteral("xyz"));
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(view.toPlainText(), QStringLiteral("<b>markup</b> stays text"));

  selectInBox(view, 3, 9);
  box.setText(QStringLiteral("<b>markup</b> stays text"));
  EXPECT_EQ(view.textCursor().selectionStart(), 3);
  EXPECT_EQ(view.textCursor().selectionEnd(), 9);
  box.setText(QStringLiteral("other"));
  EXPECT_FALSE(view.textCursor().hasSelection());
  EXPECT_EQ(box.text(), QStringLiteral("other"));
}

}  // namespace
}  // namespace nv
