// A bar-chart fence of a plugin in an editor built through the wrapper with
// the application's diagram bridge: the chart's bars show in the text view in
// the editor's link colour once the caret is elsewhere.
#include <gtest/gtest.h>

#include <QImage>
#include <QUuid>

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

}  // namespace
}  // namespace nv
