// SPDX-License-Identifier: GPL-3.0-or-later
// A bar-chart fence of a plugin in an editor built through the wrapper with
// the application's diagram bridge: the chart's bars show in the text view in
// the editor's link colour once the caret is elsewhere.
#include <gtest/gtest.h>

#include <QImage>
#include <QUuid>
#include <algorithm>
#include <functional>

#include "App/editorwindow/MermaidBridge.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

QString fenceEditorDocument() { return QStringLiteral("Sales\n\n```norvel-bars\nNorth\t5\nSouth\t10\n```\n\nEnd\n"); }

int fenceEditorCount(const QImage& image, QRgb color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == color;
  return count;
}

TEST(PluginFenceEditorTest, ABarChartFenceDrawsItsBarsInTheTextView) {
  const QColor link(0x12, 0x9a, 0x3c);
  test::WrapperHost host{fenceEditorDocument()};
  auto bridge = std::make_shared<MermaidBridge>();
  bridge->setPluginBlocks(
      {{QStringLiteral("norvel-bars"),
        PluginEditorContributions::Fence{QStringLiteral("acme.bars"), QUuid(0x1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                                         PluginContributions::Block::Renderer::barChart}}});
  host.wrapper.configuration.services.diagrams = bridge;
  host.wrapper.configuration.theme.link = platform::Color::fromQColor(link);
  host.make();
  ASSERT_TRUE(host.show(QSize(700, 500)));
  host.update();
  host.view().setSelectedRange(platform::Range(fenceEditorDocument().size(), 0));
  const QRgb bar = link.rgb();
  QImage shown;
  EXPECT_TRUE(testwait::until(
      [&] {
        shown = host.view().grab().toImage().convertToFormat(QImage::Format_RGB32);
        return fenceEditorCount(shown, bar) >= (80 + 160) * 9;
      },
      5000))
      << fenceEditorCount(shown, bar);
  EXPECT_EQ(fenceEditorCount(shown, bar), (80 + 160) * 9) << "the two bars, and no other paint in the link colour";
}

// The longest run of pixels on one row that `matches`.
int fenceEditorLongestRun(const QImage& image, const std::function<bool(QRgb)>& matches) {
  int longest = 0;
  for (int y = 0; y < image.height(); ++y) {
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
      run = matches(image.pixel(x, y)) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

// A table fence whose last row ends in an empty cell draws its table: the
// renderer gets the body as written, the row keeps its second cell.
TEST(PluginFenceEditorTest, ATableWhoseLastRowEndsInAnEmptyCellDrawsItsRules) {
  const QString document = QStringLiteral("Sales\n\n```norvel-table\nRegion\tTotal\nNorth\t5\nSouth\t\n```\n\nEnd\n");
  test::WrapperHost host{document};
  auto bridge = std::make_shared<MermaidBridge>();
  bridge->setPluginBlocks(
      {{QStringLiteral("norvel-table"),
        PluginEditorContributions::Fence{QStringLiteral("acme.table"), QUuid(0x2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                                         PluginContributions::Block::Renderer::table}}});
  host.wrapper.configuration.services.diagrams = bridge;
  host.wrapper.configuration.theme.mutedText = platform::Color::fromQColor(QColor(0xff, 0, 0));
  host.make();
  ASSERT_TRUE(host.show(QSize(700, 500)));
  host.update();
  host.view().setSelectedRange(platform::Range(document.size(), 0));
  const auto reddish = [](QRgb pixel) { return qRed(pixel) > qGreen(pixel) + 40 && qRed(pixel) > qBlue(pixel) + 40; };
  QImage shown;
  EXPECT_TRUE(testwait::until(
      [&] {
        shown = host.view().grab().toImage().convertToFormat(QImage::Format_RGB32);
        return fenceEditorLongestRun(shown, reddish) >= 60;
      },
      5000))
      << "no table rule drawn; longest run " << fenceEditorLongestRun(shown, reddish);
}

}  // namespace
}  // namespace nv
