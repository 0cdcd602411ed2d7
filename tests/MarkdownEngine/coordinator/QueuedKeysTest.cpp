// SPDX-License-Identifier: GPL-3.0-or-later
// Keys that arrive together from the window system: the editor applies them
// one by one and leaves the text change to the next turn, once for all of
// them. The text, the host's copy, the undo steps and a composition in the
// middle come out as when the same keys arrive one at a time.
#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>

#include <QInputMethodEvent>
#include <QTest>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextBufferPool.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;
namespace textbuffers = platform::textbuffers;

// One key of a burst: a key code and the text it types.
struct QueuedKey {
  Qt::Key key;
  QString text;
};

std::vector<QueuedKey> queuedKeysOf(const QString& typed) {
  std::vector<QueuedKey> keys;
  for (const QChar c : typed) {
    if (c == u'\n') {
      keys.push_back({Qt::Key_Return, QStringLiteral("\r")});
    } else if (c == u'\b') {
      keys.push_back({Qt::Key_Backspace, QString()});
    } else {
      keys.push_back({Qt::Key(c.toUpper().unicode()), QString(c)});
    }
  }
  return keys;
}

struct QueuedKeysEditor {
  explicit QueuedKeysEditor(const QString& text) : host(text) {
    host.make();
    shown = host.showActive(QSize(600, 400));
    host.view().setFocus();
    host.view().setSelectedRange(Range(text.size(), 0));
    testwait::turn();
    QObject::connect(&host.view(), &platform::TextView::textDidChange, &host.view(), [this] { ++textChanges; });
  }
  // Every key queued in the window system at once, then delivered.
  void burst(const std::vector<QueuedKey>& keys) {
    QWindow* window = host.window.windowHandle();
    for (const QueuedKey& key : keys) {
      QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
          window, QEvent::KeyPress, key.key, Qt::NoModifier, key.text);
      QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
          window, QEvent::KeyRelease, key.key, Qt::NoModifier, key.text);
    }
    testwait::turn();
    testwait::run(50);
  }
  // The same keys, each delivered and followed by a turn.
  void oneByOne(const std::vector<QueuedKey>& keys) {
    for (const QueuedKey& key : keys) {
      QTest::keyClick(host.window.windowHandle(), key.key, Qt::NoModifier);
      testwait::turn();
    }
    testwait::run(50);
  }
  // The text after each undo step, until there is none left.
  QStringList undoSteps() {
    QStringList steps;
    platform::UndoManager* undo = host.view().undoManager();
    while (undo && undo->canUndo() && steps.size() < 100) {
      undo->undo();
      testwait::turn();
      steps << host.view().string();
    }
    return steps;
  }

  test::WrapperHost host;
  bool shown = false;
  int textChanges = 0;
};

TEST(QueuedKeysTest, ABurstGivesTheTextHostCopyAndUndoStepsOfTheKeysOneByOne) {
  const QString start = QStringLiteral("# Notes\n\nSome `code` and text.\n\n");
  // Words, a list continued by Return, a deletion and a new paragraph.
  const std::vector<QueuedKey> keys = queuedKeysOf(QStringLiteral("- one\ntwo\bo\n\nplain words"));
  QueuedKeysEditor burst(start);
  QueuedKeysEditor single(start);
  ASSERT_TRUE(burst.shown && single.shown);
  burst.burst(keys);
  single.oneByOne(keys);

  EXPECT_EQ(burst.host.view().string(), single.host.view().string());
  EXPECT_TRUE(burst.host.view().string().endsWith(QStringLiteral("plain words")));
  EXPECT_TRUE(testwait::until([&] { return burst.host.hostText == burst.host.view().string(); }));
  EXPECT_EQ(burst.host.hostText, single.host.hostText);
  // The text changes of the burst came together.
  EXPECT_LT(burst.textChanges, single.textChanges);
  EXPECT_EQ(burst.undoSteps(), single.undoSteps());
}

TEST(QueuedKeysTest, ACompositionInsideABurstIsCommittedInItsPlace) {
  const QString start = QStringLiteral("Start\n\n");
  QueuedKeysEditor editor(start);
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.host.view();
  // After "ab" arrive, an input method composes and commits while "cd" still wait.
  struct CompositionAfterB : QObject {
    NativeTextView* view = nullptr;
    bool done = false;
    bool eventFilter(QObject* target, QEvent* event) override {
      if (!done && target == view && event->type() == QEvent::KeyRelease &&
          static_cast<QKeyEvent*>(event)->key() == Qt::Key_B) {
        done = true;
        QInputMethodEvent preedit(QStringLiteral("n"), {});
        QCoreApplication::sendEvent(view, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("ñ"));
        QCoreApplication::sendEvent(view, &commit);
      }
      return false;
    }
  } composition;
  composition.view = &view;
  view.installEventFilter(&composition);
  editor.burst(queuedKeysOf(QStringLiteral("abcd")));
  view.removeEventFilter(&composition);

  ASSERT_TRUE(composition.done);
  EXPECT_EQ(view.string(), start + QStringLiteral("abñcd"));
  EXPECT_FALSE(view.hasMarkedText());
  EXPECT_TRUE(testwait::until([&] { return editor.host.hostText == view.string(); }));
  const QStringList steps = editor.undoSteps();
  ASSERT_FALSE(steps.isEmpty());
  EXPECT_EQ(steps.last(), start);
}

// The typing rules read the text the earlier keys of the burst left: pairs,
// fences and the closers typed over them come out as the keys one by one.
TEST(QueuedKeysTest, PairAndFenceRulesInABurstSeeTheKeysBeforeThem) {
  const QString start = QStringLiteral("# Notes\n\nA first paragraph.\n");
  const QString cases[] = {
      QStringLiteral("\n\nf(a) end"),
      QStringLiteral("\n\n```python\nprint(1)\n```\nafter"),
      QStringLiteral("\n\n```js\nx\n```\nafter"),
  };
  for (const QString& typed : cases) {
    SCOPED_TRACE(typed.toStdString());
    const std::vector<QueuedKey> keys = queuedKeysOf(typed);
    QueuedKeysEditor burst(start);
    QueuedKeysEditor single(start);
    ASSERT_TRUE(burst.shown && single.shown);
    burst.burst(keys);
    single.oneByOne(keys);
    EXPECT_EQ(single.host.view().string(), start + typed);
    EXPECT_EQ(burst.host.view().string(), single.host.view().string());
  }
}

// Keys arriving in two bursts, split anywhere, type what one burst types.
TEST(QueuedKeysTest, AFenceTypedInTwoBurstsSplitAnywhereIsTyped) {
  const QString start = QStringLiteral("# Notes\n\nA first paragraph with [[Notes]].\n");
  const QString typed = QStringLiteral("\n\n```js\nx\n```\nafter");
  const std::vector<QueuedKey> keys = queuedKeysOf(typed);
  for (size_t split = 1; split < keys.size(); ++split) {
    SCOPED_TRACE(split);
    QueuedKeysEditor editor(start);
    ASSERT_TRUE(editor.shown);
    editor.burst({keys.begin(), keys.begin() + long(split)});
    editor.burst({keys.begin() + long(split), keys.end()});
    EXPECT_EQ(editor.host.view().string(), start + typed);
    EXPECT_TRUE(testwait::until([&] { return editor.host.hostText == editor.host.view().string(); }))
        << editor.host.hostText.toStdString();
  }
}

// The keys of a burst are parsed and styled once, on the next turn: the text
// is styled as after the same keys one by one, and letters typed next to
// rendered math still go on a line of their own.
TEST(QueuedKeysTest, ABurstIsStyledAndRuledAsTheKeysOneByOne) {
  const QString starts[] = {
      QStringLiteral("# Notes\n\nSome `code` and **bold** text.\n\n"),
      QStringLiteral("# Notes\n\n$$\nx^2\n$$"),
  };
  const QString typed = QStringLiteral("and **more** with `x` or [[link]] done");
  for (const QString& start : starts) {
    SCOPED_TRACE(start.toStdString());
    const std::vector<QueuedKey> keys = queuedKeysOf(typed);
    QueuedKeysEditor burst(start);
    QueuedKeysEditor single(start);
    ASSERT_TRUE(burst.shown && single.shown);
    burst.burst(keys);
    single.oneByOne(keys);
    EXPECT_EQ(burst.host.view().string().toStdString(), single.host.view().string().toStdString());
    EXPECT_EQ(burst.host.view().selectedRange(), single.host.view().selectedRange());
    EXPECT_TRUE(burst.host.view().textStorage().attributedString() ==
                single.host.view().textStorage().attributedString());
  }
}

// Keys of a burst that make or break a fence's backticks: the fences are
// counted key by key, and the text far after them is styled as when the
// same keys come one by one.
TEST(QueuedKeysTest, ABurstThatChangesTheFencesRestylesTheTextAfterThem) {
  const struct {
    QString start;
    qsizetype caret;
    QString typed;
  } cases[] = {
      {QStringLiteral("intro\n\n``\ncode\n```\n\nafter **b** and `c`\n"), 9, QStringLiteral("`js")},
      {QStringLiteral("intro\n\n```js\ncode\n```\n\nafter **b** and `c`\n"), 12, QStringLiteral("\b\b\b")},
      {QStringLiteral("intro\n\n```js\ncode\n```\n\nafter **b** and `c`\n"), 9, QStringLiteral("\bxy")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const std::vector<QueuedKey> keys = queuedKeysOf(c.typed);
    QueuedKeysEditor burst(c.start);
    QueuedKeysEditor single(c.start);
    ASSERT_TRUE(burst.shown && single.shown);
    for (QueuedKeysEditor* editor : {&burst, &single}) {
      editor->host.view().setSelectedRange(Range(c.caret, 0));
      testwait::turn();
    }
    burst.burst(keys);
    single.oneByOne(keys);
    EXPECT_EQ(burst.host.view().string().toStdString(), single.host.view().string().toStdString());
    EXPECT_TRUE(burst.host.view().textStorage().attributedString() ==
                single.host.view().textStorage().attributedString());
  }
}

// A typing rule that carries out the last key of a burst, after earlier keys
// of the same burst: the host's copy is the text on screen (it once took the
// burst as the rule's one edit and spliced "```" in as "`\n`"). The note holds
// a wiki link, so its stored form is updated edit by edit.
TEST(QueuedKeysTest, ARuleOnTheLastKeyOfABurstKeepsTheHostCopy) {
  const QString start = QStringLiteral("# Notes\n\nsee [[Notes]] here\n");
  const QStringList cases[] = {
      {QStringLiteral("\n\n```js\nx\n"), QStringLiteral("```"), QStringLiteral("\nafter")},
      {QStringLiteral("\n\nab"), QStringLiteral("c("), QStringLiteral("x) end")},
      {QStringLiteral("\n\n- on"), QStringLiteral("e\n"), QStringLiteral("two")},
  };
  const QString expected[] = {
      QStringLiteral("\n\n```js\nx\n```\nafter"),
      QStringLiteral("\n\nabc(x) end"),
      QStringLiteral("\n\n- one\n- two"),
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(expected[i].toStdString());
    QueuedKeysEditor editor(start);
    ASSERT_TRUE(editor.shown);
    for (const QString& burst : cases[i]) editor.burst(queuedKeysOf(burst));
    EXPECT_EQ(editor.host.view().string(), start + expected[i]);
    EXPECT_TRUE(testwait::until([&] { return editor.host.hostText == editor.host.view().string(); }))
        << editor.host.hostText.toStdString();
  }
}

// A long note's text is shared by its parse and its host after every
// change, so each edit that comes next has to start from a copy of it: the
// single keys and the keys of a burst take copies made in the background
// and make none on the main thread.
TEST(QueuedKeysTest, KeysInALongNoteMakeNoCopyOfItOnTheMainThread) {
  QString text;
  while (text.size() <= textbuffers::pooledLength)
    text += QStringLiteral("A paragraph with **bold** and `code` words.\n\n");
  QueuedKeysEditor editor(text);
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.host.view();
  // The host's first render, as an application gives it: the note is parsed.
  editor.host.update();
  view.setSelectedRange(Range(text.size(), 0));
  ASSERT_TRUE(testwait::until([&] { return textbuffers::hasPreparedCopy(view.string()); }));
  const qsizetype copies = textbuffers::editCopiesOnThisThread();
  editor.oneByOne(queuedKeysOf(QStringLiteral("ab")));
  editor.burst(queuedKeysOf(QStringLiteral(" cd ef")));
  editor.oneByOne(queuedKeysOf(QStringLiteral("\b\bg")));
  EXPECT_EQ(textbuffers::editCopiesOnThisThread(), copies);
  EXPECT_EQ(view.string(), text + QStringLiteral("ab cd g"));
  EXPECT_TRUE(testwait::until([&] { return editor.host.hostText == view.string(); }));
}

}  // namespace
}  // namespace nv
