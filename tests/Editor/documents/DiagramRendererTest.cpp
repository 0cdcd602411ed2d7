// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

#include "Editor/documents/DiagramRenderer.h"
#include "Editor/documents/DiagramSVG.h"

namespace nv {
namespace {

// Checks how diagram source becomes SVG text and a picture, first with the real library and then
// with a small script in its place. The DiagramRenderer calls go through the shared Dravo, while
// the StubLibrary tests build their own Dravo on a folder holding dravo.global.js. Pixels and SVG
// text show what was drawn, and libraryCalls() shows whether a request reached the library or was
// answered from memory. Counts on the shared instance are therefore taken as differences, and they
// hold only if the same source and appearance were not drawn earlier in the process.
const QString kFlow = QStringLiteral("graph TD\n  A --> B\n  B --> C");

// Draws at the picture's own size, so one pixel is one diagram unit and tests can name a spot by
// its diagram coordinates. Whatever the picture leaves unpainted stays transparent.
QImage painted(const platform::PictureRef& picture) {
  QImage image(picture->size().toSize(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  picture->draw(painter, QRectF(QPointF(0, 0), picture->size()));
  return image;
}

TEST(DiagramRenderer, DrawsWithTheBundledLibraryInLightAndDark) {
  Dravo& dravo = Dravo::shared();
  const int before = dravo.libraryCalls();
  const auto light = DiagramRenderer::image(kFlow, DiagramAppearance::light());
  const auto dark = DiagramRenderer::image(kFlow, DiagramAppearance::dark());
  ASSERT_TRUE(light && dark) << "the diagram library could not draw";
  EXPECT_EQ(dravo.libraryCalls() - before, 2);
  // Asking for the SVG after the image must not draw again: the count checked further down is
  // still 2.
  const auto svg = DiagramRenderer::svg(kFlow, DiagramAppearance::dark());
  ASSERT_TRUE(svg.has_value());
  EXPECT_EQ(dark->size(), svg->size);
  // Every variable has to be replaced by a real colour before the SVG is handed on.
  EXPECT_FALSE(svg->svg.contains(QStringLiteral("var(")));
  EXPECT_TRUE(svg->svg.contains(QStringLiteral("#2a2a2a")));
  EXPECT_EQ(DiagramRenderer::image(kFlow + QStringLiteral("   \n"), DiagramAppearance::light()), light);
  EXPECT_EQ(dravo.libraryCalls() - before, 2) << "trailing space: the same drawing";
  // Inside node A, away from its label: the light fill and the dark table's surface colour.
  const QColor lightNode = painted(light).pixelColor(48, 45);
  const QColor darkNode = painted(dark).pixelColor(48, 45);
  EXPECT_NE(lightNode, darkNode);
  EXPECT_EQ(darkNode, QColor(QStringLiteral("#2a2a2a")));
}

// The last two points of the diagram's first edge.
QLineF diagramLastSegment(const QString& svg) {
  // Relies on `class="edge"` being the first attribute, with `points` somewhere after it in the
  // same tag.
  static const QRegularExpression edge(R"re(<polyline class="edge"[^>]* points="([^"]*)")re");
  const QRegularExpressionMatch match = edge.match(svg);
  // An empty line has length 0, so a diagram without a matching edge fails the length check in the
  // test.
  if (!match.hasMatch()) return {};
  const QStringList points = match.captured(1).split(u' ', Qt::SkipEmptyParts);
  if (points.size() < 2) return {};
  const auto point = [](const QString& pair) {
    const QStringList xy = pair.split(u',');
    return xy.size() == 2 ? QPointF(xy[0].toDouble(), xy[1].toDouble()) : QPointF();
  };
  // With points "0,0 0,20 30,20" the result runs from (0,20) to (30,20), in the direction the
  // arrow points.
  return QLineF(point(points[points.size() - 2]), point(points.last()));
}

TEST(DiagramRenderer, EdgesEndInArrowheads) {
  for (const QString& source :
       {kFlow, QStringLiteral("stateDiagram-v2\n  [*] --> Still\n  Still --> Moving\n  Moving --> [*]")}) {
    SCOPED_TRACE(source.toStdString());
    const auto svg = DiagramRenderer::svg(source, DiagramAppearance::light());
    const auto picture = DiagramRenderer::image(source, DiagramAppearance::light());
    ASSERT_TRUE(svg && picture) << "the diagram library could not draw";
    EXPECT_FALSE(svg->svg.contains(QStringLiteral("marker"))) << "markers are drawn as shapes";
    const QLineF last = diagramLastSegment(svg->svg);
    // More than 12 units puts the midpoint over 6 units from the end, clear of the spot 3 units
    // before the end where the arrowhead is sampled.
    ASSERT_GT(last.length(), 12);
    // Drawn four times larger; points a little beside the line, near its end and halfway along.
    constexpr double scale = 4;
    QImage image((picture->size() * scale).toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    picture->draw(painter, QRectF(QPointF(0, 0), picture->size() * scale));
    painter.end();
    const QPointF along = last.unitVector().p2() - last.unitVector().p1();
    // The direction turned by a right angle and made 1.1 units long. For an edge going straight
    // down, `along` is (0,1) and `beside` is (-1.1,0), which is 4.4 pixels off the line at scale
    // 4.
    const QPointF beside(-along.y() * 1.1, along.x() * 1.1);
    // The reference colour comes from 4.4 units beside the midpoint, well away from the stroke.
    const QColor background = image.pixelColor(((last.pointAt(0.5) + beside * 4) * scale).toPoint());
    const QPointF nearEnd = last.p2() - along * 3;
    // Both sides are tried, since an arrowhead widens the line on either side. The plain check
    // also limits the stroke: one of 2.2 units or wider would cover these points.
    for (const QPointF side : {beside, -beside}) {
      const QColor head = image.pixelColor(((nearEnd + side) * scale).toPoint());
      const QColor plain = image.pixelColor(((last.pointAt(0.5) + side) * scale).toPoint());
      EXPECT_EQ(plain, background) << "beside the line, away from its end";
      EXPECT_LT(head.lightness(), background.lightness() - 80) << "the arrowhead beside the line's end";
    }
  }
}

TEST(DiagramRenderer, MeasuresWithTheStandInFonts) {
  const QString text = QStringLiteral("Node label");
  // Sizes that are zero, negative or not finite must measure like size 14. The last argument
  // differs too, so 2 and 0 have to give the same width, while 5 below measures as Menlo-Bold.
  for (const double size : {0.0, -3.0, double(NAN), double(INFINITY)}) {
    EXPECT_DOUBLE_EQ(DiagramRenderer::nativeTextWidth(text, size, 2), DiagramRenderer::nativeTextWidth(text, 14, 0));
  }
  const QFont monoBold = DiagramRenderer::measuringFont(QStringLiteral("Menlo-Bold"), 14);
  EXPECT_EQ(monoBold.family(), QStringLiteral("Menlo"));
  EXPECT_EQ(monoBold.weight(), QFont::Bold);
  EXPECT_DOUBLE_EQ(DiagramRenderer::nativeTextWidth(text, 14, 5), QFontMetricsF(monoBold).horizontalAdvance(text));
  // substitute() returns the name it was given when no substitute is registered, so this shows
  // that one is in place after the measuring above. Lower case on both sides keeps letter case out
  // of the comparison.
  EXPECT_EQ(QFont::substitute(QStringLiteral("Menlo")).toLower(),
            QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toLower());
  EXPECT_EQ(QFont::substitute(QStringLiteral("PingFang SC")).toLower(),
            QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toLower());
  EXPECT_EQ(DiagramRenderer::measuringFont(QStringLiteral("PingFangSC-Semibold"), 12).weight(), QFont::DemiBold);
}

// A library that honours the contract and fails on request.
class StubLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    QFile script(folder.filePath(QStringLiteral("dravo.global.js")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The source text picks the behaviour. Whatever starts with "fail" throws, so "fail7" is a
    // failing source of its own, while "loop" and "xml" must match exactly. Other sources call the
    // measurer first, so a measurer that is missing or throws would fail every ordinary drawing.
    // The file is closed when `script` goes out of scope, before the test body reads it.
    script.write(R"js(
var dravo = { render: function (source, options) {
  if (source.indexOf('fail') === 0) throw new Error('cannot draw');
  if (source === 'loop') for (;;) {}
  if (source === 'xml') return { svg: '<?xml version="1.0"?><svg width="10" height="10"></svg>' };
  options.measurer.width(source, 12, 1);
  return { svg: '<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="20" height="10" fill="var(--dravo-bg, #ffffff)"/></svg>' };
} };
)js");
  }
  QTemporaryDir folder;
};

TEST_F(StubLibrary, KeepsTheMostRecentDrawingsAndRemembersFailures) {
  Dravo dravo(folder.path());
  const auto light = DiagramAppearance::light();
  // Fills the memory to its limit of 256 drawings, d0 being the oldest.
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(dravo.drawing(QStringLiteral("d%1").arg(i), light));
  const auto first = dravo.drawing(QStringLiteral("d0"), light);  // a hit protects d0
  EXPECT_EQ(dravo.libraryCalls(), 256);
  // The 257th drawing pushes one out. The hit above made d0 recent, so d1 goes: d0 is still
  // answered from memory, and d1 costs call 258.
  EXPECT_TRUE(dravo.drawing(QStringLiteral("d256"), light));
  EXPECT_EQ(dravo.drawing(QStringLiteral("d0"), light)->image, first->image) << "the same picture object";
  EXPECT_EQ(dravo.libraryCalls(), 257);
  EXPECT_TRUE(dravo.drawing(QStringLiteral("d1"), light));
  EXPECT_EQ(dravo.libraryCalls(), 258) << "the least recently used went";
  EXPECT_TRUE(dravo.drawing(QStringLiteral("d1"), DiagramAppearance::dark()));
  EXPECT_EQ(dravo.libraryCalls(), 259) << "another appearance is another drawing";

  EXPECT_FALSE(dravo.drawing(QStringLiteral("xml"), light)) << "an XML declaration before the root";
  EXPECT_FALSE(dravo.drawing(QStringLiteral("fail"), light));
  // Read after the first failure, so that the counts below start from a source already known to
  // fail.
  const int calls = dravo.libraryCalls();
  EXPECT_FALSE(dravo.drawing(QStringLiteral("fail"), light));
  EXPECT_EQ(dravo.libraryCalls(), calls) << "a failure is not retried";
  // Together with "fail" itself these make 512 remembered failures, which is the limit.
  for (int i = 0; i < 511; ++i) dravo.drawing(QStringLiteral("fail%1").arg(i), light);
  EXPECT_FALSE(dravo.drawing(QStringLiteral("fail"), light));
  EXPECT_EQ(dravo.libraryCalls(), calls + 511) << "511 newer failures: still remembered";
  // The 512th newer failure pushes "fail" out although it was looked up a moment ago, so a lookup
  // does not renew a failure the way it renews a drawing. The count is 511 from the loop, one for
  // "fail511" and one for the retry.
  dravo.drawing(QStringLiteral("fail511"), light);
  EXPECT_FALSE(dravo.drawing(QStringLiteral("fail"), light));
  EXPECT_EQ(dravo.libraryCalls(), calls + 513) << "512 newer failures: tried again";
}

TEST_F(StubLibrary, AScriptThatNeverEndsIsCutOff) {
  Dravo dravo(folder.path());
  // The same instance draws again right after, so the interruption must not stick to it. Without a
  // cut-off this line would hang, not fail.
  EXPECT_FALSE(dravo.drawing(QStringLiteral("loop"), DiagramAppearance::light()));
  EXPECT_TRUE(dravo.drawing(QStringLiteral("fine"), DiagramAppearance::light())) << "the context stays usable";
}

TEST_F(StubLibrary, WithoutTheScriptNothingIsDrawnForGood) {
  QTemporaryDir empty;
  Dravo dravo(empty.path());
  EXPECT_FALSE(dravo.drawing(QStringLiteral("a"), DiagramAppearance::light()));
  // The script arrives after the first request. Asking for "b" and not "a" again rules out a
  // remembered failure as the reason for the second refusal.
  QFile::copy(folder.filePath(QStringLiteral("dravo.global.js")), empty.filePath(QStringLiteral("dravo.global.js")));
  EXPECT_FALSE(dravo.drawing(QStringLiteral("b"), DiagramAppearance::light())) << "the script is looked for once";
  EXPECT_EQ(dravo.libraryCalls(), 0);
}

}  // namespace
}  // namespace nv
