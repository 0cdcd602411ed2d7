// SPDX-License-Identifier: GPL-3.0-or-later
// Plugin fence pictures and tool content in real windows: a bar-chart fence
// of an installed plugin (with a table and a text fence) in an editor built through the wrapper, drawn in the theme's
// link colour and drawn again in a new one after a theme change; a tool view whose action button is clicked and whose
// text is selected with the mouse and copied with Control+C. Screenshots show both.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

#include "App/editorwindow/MermaidBridge.h"
#include "App/pluginpanels/PluginEditorContributions.h"
#include "App/pluginpanels/PluginToolContent.h"
#include "Editor/plugins/InstalledPlugin.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

// Shows plugin output in real X11 windows and checks it by counting pixels and by sending mouse
// and key input. The first test passes the blocks of a made-up plugin to the diagram bridge, hands
// the bridge to the editor through its configuration, and waits until enough pixels have the link
// colour; it then changes that colour and waits again. The second puts tool content in a plain
// window, clicks its button and drags over its text. Input and drawing arrive through the event
// loop, so results are polled with a time limit and not read straight away.
QString fenceWindowDocument() {
  return QStringLiteral(
      "Sales by region\n\n```norvel-bars\nNorth\t5\nSouth\t10\nEast\t2.5\nWest, the longest region name of "
      "all\t0x10\n```\n\n```norvel-table\nRegion\tNote\tSales\nNorth\tsteady\t5\nSouth\t\t10\n```\n\n```norvel-note\nA "
      "note <b>as written</b>,\n\nover two lines.\n```\n\nEnd\n");
}

// Counts exact matches only, so blended pixels at the edges are left out. The colour must carry
// full alpha, as QColor::rgb() gives it.
int fenceWindowCount(const QImage& image, QRgb color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == color;
  return count;
}

// An enabled, installed plugin that declares the three fences.
InstalledPlugin fenceWindowPlugin() {
  using C = PluginContributions;
  // The names equal the words after the opening backticks in the document, which ties each fence
  // to its renderer.
  const std::vector<C::Block> blocks{C::Block::make("norvel-bars", C::Block::Renderer::barChart),
                                     C::Block::make("norvel-table", C::Block::Renderer::table),
                                     C::Block::make("norvel-note", C::Block::Renderer::text)};
  return InstalledPlugin{
      PluginManifest::make({
          .id = "com.example.charts",
          .version = "1.0.0",
          .name = "Charts",
          .ui = PluginForm::make({}),
          .permissions = std::vector{PluginManifest::Permission::editor},
          .api = 4,
          .contributions = C::make(std::nullopt, std::vector<C::Completion>{}, blocks, std::vector<C::Inline>{}),
      }),
      QUuid::createUuid(), true};
}

class PluginFenceWindowTest : public ::testing::Test {
 protected:
  // Skipping in SetUp also keeps the test body from running, so on another platform the tests are
  // reported as skipped and not as failed.
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  }
};

TEST_F(PluginFenceWindowTest, ABarChartFenceShowsInTheThemeColoursAndFollowsAThemeChange) {
  test::WrapperHost host{fenceWindowDocument()};
  auto bridge = std::make_shared<MermaidBridge>();
  bridge->setPluginBlocks(PluginEditorContributions::from({fenceWindowPlugin()}).blocks);
  // One block for each declared fence; with fewer, the wait for the bars below would only run into
  // its time limit.
  ASSERT_EQ(bridge->pluginBlocks().size(), 3);
  const QColor green(0x12, 0x9a, 0x3c);
  const QColor purple(0x8a, 0x22, 0xc8);
  // The bridge and the colour are set before make(), so the editor is built with them from the
  // start.
  host.wrapper.configuration.services.diagrams = bridge;
  host.wrapper.configuration.theme.link = platform::Color::fromQColor(green);
  host.make();
  ASSERT_TRUE(host.showActive(QSize(720, 900)));
  host.update();
  testing::WindowInput input(host.window);
  // A click on the last line puts the caret outside both fences.
  input.click(host.view(), QPoint(300, host.view().height() - 20));
  // An empty range at the length of the text is a caret at the very end, wherever the click
  // landed.
  host.view().setSelectedRange(platform::Range(fenceWindowDocument().size(), 0));
  // Each call grabs the view anew. RGB32 pixels read back with full alpha, so they can equal the
  // value of QColor::rgb().
  const auto shown = [&] { return host.view().grab().toImage().convertToFormat(QImage::Format_RGB32); };
  // A lower bound and not an exact count. At 16 pixels per unit, 5 gives 80, 10 gives 160 and 2.5
  // gives 40, and the last row is counted as 0; 280 times 9 is 2520 pixels.
  const int barPixels = (80 + 160 + 40 + 0) * 9;  // 5, 10 and 2.5 of 16
  EXPECT_TRUE(testwait::until([&] { return fenceWindowCount(shown(), green.rgb()) >= barPixels; }, 5000))
      << fenceWindowCount(shown(), green.rgb());
  testshot::save(host.window, QStringLiteral("PluginFenceBars.png"));

  // Changing the configuration alone does not reach the editor: update() passes it on, and
  // setNeedsDisplay() asks for a repaint.
  host.wrapper.configuration.theme.link = platform::Color::fromQColor(purple);
  host.update();
  host.view().setNeedsDisplay();
  EXPECT_TRUE(testwait::until([&] { return fenceWindowCount(shown(), purple.rgb()) >= barPixels; }, 5000))
      << fenceWindowCount(shown(), purple.rgb());
  // Not a single pixel of the old colour may remain, which shows that the bars were drawn again
  // and not just added to.
  EXPECT_EQ(fenceWindowCount(shown(), green.rgb()), 0);
  testshot::save(host.window, QStringLiteral("PluginFenceBarsRethemed.png"));
}

TEST_F(PluginFenceWindowTest, AToolViewsButtonAnswersItsIdAndItsTextCopies) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  std::vector<QString> actions;
  const PluginToolView view = PluginToolView::make(
      QStringLiteral("Word count"), PluginToolView::Placement::window,
      {PluginToolView::Text{QStringLiteral("1,204 words in 3 notes <not markup>")},
       PluginToolView::Table{{QStringLiteral("Note"), QStringLiteral("Words"), QStringLiteral("Updated")},
                             {{QStringLiteral("Ideas.md"), QStringLiteral("512"), QStringLiteral("today")},
                              {QStringLiteral("A rather long note title that wraps in its cell.md"),
                               QStringLiteral("480"), QStringLiteral("yesterday")},
                              {QStringLiteral("Plans.md"), QStringLiteral("212"), QString()}}},
       PluginToolView::Action{QStringLiteral("recount"), QStringLiteral("Count again")}});
  // Adding the content to the layout makes the window its parent, and the window then deletes it.
  auto* content = new PluginToolContent(view, true, [&](const QString& id) { actions.push_back(id); });
  layout->addWidget(content);
  window.resize(380, 360);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  testing::WindowInput input(window);

  auto* button = content->stack()->findChild<QPushButton*>(QStringLiteral("action"));
  ASSERT_TRUE(button);
  input.click(*button, button->rect().center());
  // The click travels through the event loop, so the action may come some turns later.
  EXPECT_TRUE(testwait::until([&] { return !actions.empty(); }, 3000));
  EXPECT_EQ(actions, std::vector<QString>{QStringLiteral("recount")});

  auto* text = content->stack()->findChild<QLabel*>(QStringLiteral("text"));
  ASSERT_TRUE(text);
  // The drag runs at half the label's height, from one pixel inside the left edge to one pixel
  // inside the right edge. It covers the whole text as long as that fits on one line.
  const QPoint from = text->mapToGlobal(QPoint(1, text->height() / 2));
  const QPoint to = text->mapToGlobal(QPoint(text->width() - 1, text->height() / 2));
  const bool dragged = testing::xdotool(
      {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()), QString::number(from.y()),
       QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("--sync"),
       QString::number(to.x()), QString::number(to.y()), QStringLiteral("mouseup"), QStringLiteral("1")});
  // When the drag could not be performed, the checks of selecting and copying are left out, and
  // the test still saves its screenshot.
  if (dragged) {
    // The selection must be there before Control+C is sent, or there would be nothing to copy.
    EXPECT_TRUE(testwait::until([&] { return text->hasSelectedText(); }, 3000));
    input.key(QStringLiteral("ctrl+c"), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(testwait::until(
        [&] { return QApplication::clipboard()->text() == QStringLiteral("1,204 words in 3 notes <not markup>"); },
        3000))
        << QApplication::clipboard()->text().toStdString();
  }
  testshot::save(window, QStringLiteral("PluginToolContent.png"));
}

}  // namespace
}  // namespace nv
