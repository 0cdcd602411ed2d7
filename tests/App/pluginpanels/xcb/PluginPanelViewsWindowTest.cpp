// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace-write review and the network approval on a real X server:
// a real click on each view's confirming button sends `apply` once, Return
// sends nothing, Escape sends `cancel`. Screenshots show both views, and a
// text result with a direction override.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <vector>

#include "App/pluginpanels/PluginNativePanelView.h"
#include "App/pluginpanels/PluginNetworkApprovalView.h"
#include "App/pluginpanels/PluginPlainText.h"
#include "App/pluginpanels/PluginWorkspaceWritesView.h"
#include "Editor/documents/ThemeFile.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using PanelEvent = PluginNativePanel::Event;
using WriteReview = PluginWorkspaceAccess::Review;

QImage gradientThumbnail(int width, int height) {
  // Red grows with x and blue with y, in integer arithmetic: at width 64, x = 32 gives 255 * 32 /
  // 64 = 127. The direction of the colours makes a flipped or turned thumbnail visible in the
  // screenshot.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixelColor(x, y, QColor(255 * x / width, 120, 255 * y / height));
  }
  return image;
}

TEST(PluginPanelViewsWindowTest, ARealClickAppliesReturnDoesNothingAndEscapeCancels) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  const WindowStyle style{ThemeFile(QStringLiteral("test"))};
  PluginNativePanel::Model model(QStringLiteral("Plugin"), PluginScope::document, false, PluginNativePanel::Mode::text,
                                 QStringLiteral("Notes"), std::nullopt);
  std::vector<PanelEvent::Kind> sent;
  // Both views are given this model, so the clicks and keys of either one end up in `sent`, in the
  // order they happen.
  model.setAction([&](const PanelEvent& event) { sent.push_back(event.kind); });

  // Each entry brings out a different case. The first name spells its last letter as "e" plus the
  // combining accent U+0301, against the single U+00E9; the second starts with the fullwidth N,
  // U+FF2E. The third path is itself markup. The last two set beforeBytes as well, one with a text
  // diff and one with a pair of images whose thumbnails are a tenth of the stated sizes, 64 by 32
  // for 640 by 320.
  const QList<WriteReview> reviews{
      {.path = QStringLiteral("notes/Cafe\u0301.md"),
       .afterBytes = 6,
       .documentDiff = QStringLiteral("+ Menu"),
       .lookalikeOf = QStringLiteral("Caf\u00E9.md")},
      {.path = QStringLiteral("notes/\uFF2Eotes.md"),
       .afterBytes = 6,
       .documentDiff = QStringLiteral("+ Twin"),
       .confusableWith = QStringLiteral("Notes.md")},
      {.path = QStringLiteral("<img src=/etc/hostname>.md"),
       .afterBytes = 12,
       .documentDiff = QStringLiteral("+ # Title\n+\n+ A new note.")},
      {.path = QStringLiteral("notes/changed.md"),
       .beforeBytes = 40,
       .afterBytes = 44,
       .documentDiff = QStringLiteral("  kept line\n- old line\n+ new line\n")},
      {.path = QStringLiteral("assets/chart.png"),
       .beforeBytes = 5120,
       .afterBytes = 4096,
       .beforeThumbnail = gradientThumbnail(64, 32),
       .afterThumbnail = gradientThumbnail(32, 64),
       .beforeImageSize = WriteReview::ImageSize{640, 320},
       .afterImageSize = WriteReview::ImageSize{320, 640}},
  };
  PluginNetworkAccess::Approval approval{QStringLiteral("api.example.com"),
                                         QStringLiteral("https://api.example.com/v1/items?q=1"),
                                         QStringLiteral("POST"),
                                         {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                                          {QStringLiteral("Cache-Control"), QStringLiteral("no-store")}},
                                         QStringLiteral("{\"name\":\"a\\u{000D}b\"}"),
                                         20,
                                         true};

  // Declared after the style and the model, so it is destroyed before them and takes its child
  // views along while the objects they were given still exist.
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(30);
  auto* writes = new PluginWorkspaceWritesView(reviews, style, model, &window);
  auto* network = new PluginNetworkApprovalView(approval, style, model, &window);
  layout->addWidget(writes, 1);
  layout->addWidget(network, 1);
  window.resize(1100, 480);
  window.move(40, 40);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  testing::WindowInput input(window);
  testshot::save(window, QStringLiteral("plugin-panel-views.png"));
  // The image entry is the last in the list, so the list is scrolled to its end for the second
  // screenshot.
  writes->list().verticalScrollBar()->setValue(writes->list().verticalScrollBar()->maximum());
  testshot::save(window, QStringLiteral("plugin-panel-views-images.png"));

  // The casts give the list one element type, as the two views are different classes.
  for (QWidget* view : {static_cast<QWidget*>(writes), static_cast<QWidget*>(network)}) {
    // Both views report into the same vector, so the first view's events must go before the second
    // is checked.
    sent.clear();
    auto* apply = view->findChild<QPushButton*>(QStringLiteral("apply"));
    input.click(*apply, apply->rect().center());
    EXPECT_EQ(sent, std::vector{PanelEvent::Kind::apply});
    // Puts the focus on the confirming button itself, where a Return would be most likely to
    // trigger it.
    apply->setFocus();
    input.key(QStringLiteral("Return"), Qt::Key_Return);
    // Still only the `apply` from the click: Return added nothing.
    EXPECT_EQ(sent.size(), 1u);
    input.key(QStringLiteral("Escape"), Qt::Key_Escape);
    // Checks the whole sequence, so a late second `apply` would fail here as well as a missing
    // `cancel`.
    EXPECT_EQ(sent, (std::vector{PanelEvent::Kind::apply, PanelEvent::Kind::cancel}));
  }
}

// A result whose direction override would show "safe exe.txt" shows its
// codes instead, as the text that will be inserted reads.
TEST(PluginPanelViewsWindowTest, AResultShowsItsFormatCharactersAsCodes) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  PluginNativePanel::Model model(QStringLiteral("Plugin"), PluginScope::document, false, PluginNativePanel::Mode::text,
                                 std::nullopt, std::nullopt);
  // Without a parent the view is a window of its own. It is built before the content is set, so
  // the result can only appear if the view follows changes in the model.
  PluginNativePanelView view(model, nullptr);
  // U+202E makes the text after it run right to left and U+202C ends that, so drawn as they are
  // they would reverse "txt.exe".
  model.setContent({PluginNativePanel::Model::Content::text, QStringLiteral("safe \u202Etxt.exe\u202C")});
  view.move(40, 40);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  testshot::save(view, QStringLiteral("plugin-panel-result-override.png"));
  EXPECT_EQ(view.findChild<PluginPlainText*>(QStringLiteral("output"))->text(),
            QStringLiteral("safe \\u{202E}txt.exe\\u{202C}"));
}

}  // namespace
}  // namespace nv
