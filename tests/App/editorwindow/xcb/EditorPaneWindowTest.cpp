// SPDX-License-Identifier: GPL-3.0-or-later
// The editor pane in a document window on a real X server, typed into with
// real key events: the text reaches the document, the heading, the bold run
// and the wiki link to a document of the folder are styled, the markers hide
// once the caret has left them, and the heading's ink stands taller than a
// body line's. A code panel's lines wrap between words, as body text does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <iostream>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/graphics/Color.h"
#include "Platform/layout/LayoutFragment.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/text/AttrKey.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

using platform::AttrKey;

QString paneWindowTyped() { return QStringLiteral("# Plan\n\nSome **bold** text and [[Other]] "); }

// The heights of the runs of rows holding ink darker than mid grey, top down.
QList<int> paneWindowInkRows(const QImage& image) {
  QList<int> heights;
  int run = 0;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(image.pixel(x, y)) < 110;
    if (ink) {
      ++run;
    } else if (run > 0) {
      heights << run;
      run = 0;
    }
  }
  if (run > 0) heights << run;
  return heights;
}

class EditorPaneWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    ASSERT_TRUE(host.listFolder());
  }
  void TearDown() override {
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  nv::testing::EditorPaneHost host;
  QPointer<platform::SceneWindow> window;
};

TEST_F(EditorPaneWindowTest, TypedTextIsStyledAndWrittenBack) {
  window = new platform::SceneWindow(QStringLiteral("document"), QSize(960, 720));
  window->setTitle(QStringLiteral("Note.md"));
  auto* pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
  window->setContentWidget(pane);
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->frame()));
  ASSERT_TRUE(pane->coordinator());
  NativeTextView* view = pane->coordinator()->textView();
  ASSERT_TRUE(view);
  ASSERT_TRUE(testwait::until([&] { return pane->coordinator()->didInitialFormatting; }));
  view->setFocus();
  testwait::run(100);

  // Real key events through the X server, else synthetic ones. The editor
  // closes "[[" itself, so the link is finished by stepping past its "]]".
  const QList<std::pair<bool, QString>> steps{
      {true, QStringLiteral("# Plan")},  {false, QStringLiteral("Return")},
      {false, QStringLiteral("Return")}, {true, QStringLiteral("Some **bold** text and [[Other")},
      {false, QStringLiteral("End")},    {true, QStringLiteral(" ")}};
  const QString frameID = QString::number(window->frame()->winId());
  bool typedOnX = testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frameID}) &&
                  QTest::qWaitForWindowActive(window->frame());
  for (const auto& [isText, step] : steps) {
    if (!typedOnX) break;
    typedOnX = testing::xdotool(isText ? QStringList{QStringLiteral("type"), QStringLiteral("--delay"),
                                                     QStringLiteral("25"), QStringLiteral("--"), step}
                                       : QStringList{QStringLiteral("key"), step});
    testwait::run(30);
  }
  if (!typedOnX) {
    std::cerr << "xdotool could not type; sending the keys through QTest\n";
    host.text.clear();
    pane->setInputs(pane->inputs());
    testwait::run(50);
    view->setFocus();
    for (const auto& [isText, step] : steps) {
      if (isText) {
        QTest::keyClicks(view, step);
      } else {
        QTest::keyClick(view, step == QLatin1String("End") ? Qt::Key_End : Qt::Key_Return);
      }
    }
  }
  // The write-back reaches the document's text.
  ASSERT_TRUE(testwait::until([&] { return host.text == paneWindowTyped(); }, 10000)) << host.text.toStdString();
  testwait::run(300);

  const platform::TextStorage& storage = view->textStorage();
  const QString shown = storage.string();
  const qsizetype plan = shown.indexOf(QStringLiteral("Plan"));
  const qsizetype bold = shown.indexOf(QStringLiteral("bold"));
  const qsizetype some = shown.indexOf(QStringLiteral("Some"));
  const qsizetype other = shown.indexOf(QStringLiteral("Other"));
  ASSERT_TRUE(plan >= 0 && bold >= 0 && some >= 0 && other >= 0) << shown.toStdString();
  const auto fontAt = [&](qsizetype at) { return storage.attribute(AttrKey::font, at).value<QFont>(); };
  EXPECT_GT(fontAt(plan).pointSizeF(), fontAt(some).pointSizeF() * 1.3);
  EXPECT_GE(fontAt(bold).weight(), QFont::DemiBold);
  EXPECT_LT(fontAt(some).weight(), QFont::DemiBold);

  // The markers the caret has left are hidden: no advance and no ink.
  for (const qsizetype marker : {shown.indexOf(QStringLiteral("# ")), shown.indexOf(QStringLiteral("**"))}) {
    ASSERT_GE(marker, 0);
    EXPECT_TRUE(storage.attribute(AttrKey::zeroAdvance, marker).toBool()) << marker;
    EXPECT_EQ(storage.attribute(AttrKey::foregroundColor, marker).value<platform::Color>(), platform::Color::clear());
  }
  // "[[Other]]" names a document of the folder: a link, not a dimmed name.
  EXPECT_EQ(storage.attribute(AttrKey::link, other).toString(), QStringLiteral("Other"));

  testshot::save(*window->frame(), QStringLiteral("editor-pane-typed.png"));
  const QImage shot = view->grab().toImage();
  const QList<int> rows = paneWindowInkRows(shot);
  ASSERT_GE(rows.size(), 2) << rows.size();
  EXPECT_GT(rows[0], rows[1]) << "heading ink " << rows[0] << ", body ink " << rows[1];
}

TEST_F(EditorPaneWindowTest, CodeLinesWrapBetweenWordsAndBreakOnlyAWordWiderThanThePanel) {
  const QString words = QStringLiteral(
      "let greeting = alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho");
  const QString longWord = QString(160, u'x');
  host.text = QStringLiteral("Intro\n\n```\n") + words + u'\n' + longWord + QStringLiteral("\n```\n");
  window = new platform::SceneWindow(QStringLiteral("document"), QSize(480, 600));
  window->setTitle(QStringLiteral("Note.md"));
  auto* pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
  window->setContentWidget(pane);
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->frame()));
  ASSERT_TRUE(pane->coordinator() && pane->coordinator()->textView());
  NativeTextView* view = pane->coordinator()->textView();
  ASSERT_TRUE(testwait::until([&] { return pane->coordinator()->didInitialFormatting; }));
  testwait::run(200);

  // Where each wrapped line of the code line at `start` ends, as places in the paragraph.
  const auto breaks = [&](qsizetype start) {
    platform::LayoutManager& layout = view->layoutManager();
    layout.ensureLayout(platform::Range(start, 0));
    platform::LayoutFragment* fragment = layout.fragmentForLocation(start);
    QList<qsizetype> ends;
    if (!fragment) return ends;
    const std::vector<platform::LineFragment>& lines = fragment->textLineFragments();
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      if (!lines[i + 1].isExtraLine()) ends.append(lines[i].characterRange().end());
    }
    return ends;
  };
  const QString shown = view->textStorage().string();
  const qsizetype wordsAt = shown.indexOf(words);
  const qsizetype longAt = shown.indexOf(longWord);
  ASSERT_TRUE(wordsAt >= 0 && longAt >= 0);

  const QList<qsizetype> wordBreaks = breaks(wordsAt);
  ASSERT_GE(wordBreaks.size(), 1) << "the code line does not wrap in a narrow window";
  for (const qsizetype end : wordBreaks) {
    ASSERT_TRUE(end > 0 && end < words.size()) << end;
    EXPECT_FALSE(words.at(end - 1).isLetter() && words.at(end).isLetter())
        << "breaks inside a word: " << words.left(end).toStdString() << " | " << words.mid(end).toStdString();
  }
  EXPECT_GE(breaks(longAt).size(), 1) << "a word wider than the panel must still break";
  testshot::save(*window->frame(), QStringLiteral("editor-pane-code-wrap.png"));
}

}  // namespace
}  // namespace nv
