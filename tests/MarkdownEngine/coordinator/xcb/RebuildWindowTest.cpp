// SPDX-License-Identifier: GPL-3.0-or-later
// A long document installed by the coordinator into a shown editor: one
// storage replacement, a styled prefix, and the first screen laid out and
// painted at once.
#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/Corpus.h"
#include "tests/support/EditorViewWindow.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using platform::Range;

TEST(RebuildWindowTest, LongDocumentShowsItsFirstScreenAfterOneReplacement) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  QString text;
  const auto documents = test::corpusDocuments();
  if (documents.empty()) GTEST_SKIP() << "no corpus";
  while (text.size() < 100001) {
    for (const auto& document : documents) text += document.second + u'\n';
  }
  text.truncate(100001);

  QString hostText;
  bool wikiLinkActive = false;
  NativeTextViewCoordinator coordinator(Binding<QString>::to(hostText), QStringLiteral("Body"), 16,
                                        Binding<bool>::to(wikiLinkActive), nullptr, nullptr);
  test::EditorViewStack stack;
  QMainWindow window;
  test::showInWindow(stack, window, 3);
  ASSERT_FALSE(HasFatalFailure());
  NativeTextView& view = *stack.view;
  view.setDelegate(&coordinator);
  coordinator.setTextView(&view);

  int writes = 0;
  QObject::connect(&view.textStorage(), &platform::TextStorage::didProcessEditing, [&] { ++writes; });
  coordinator.rebuildDocument(text, &view, false, true, std::nullopt, true);
  EXPECT_EQ(writes, 1);
  ASSERT_EQ(coordinator.deferredStyle.ranges.size(), 1);
  EXPECT_EQ(coordinator.deferredStyle.ranges[0].end(), text.size());
  EXPECT_EQ(view.selectedRange(), Range(0, 0));
  testwait::turn();

  // The first screen is drawn: the window shows more than its background.
  const QImage shot = window.grab().toImage();
  const QRgb background = shot.pixel(shot.width() - 2, shot.height() - 2);
  qsizetype inked = 0;
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width(); x += 2) inked += shot.pixel(x, y) != background;
  EXPECT_GT(inked, 500);
  testshot::save(window, QStringLiteral("coordinator-rebuild-long-document.png"));
  view.setDelegate(nullptr);
}

}  // namespace
}  // namespace nv
