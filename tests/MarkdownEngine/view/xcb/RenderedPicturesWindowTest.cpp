// SPDX-License-Identifier: GPL-3.0-or-later
// A diagram, an image embed, display math and inline math, styled by the
// restyle with test renderers of known sizes and drawn in a real window; the
// caret on the embed shows its source with the picture below; focus mode
// and a selection through a code panel in an inactive window.
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QPainter>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "tests/support/FragmentPainting.h"
#include "tests/support/StyledPlainView.h"
#include "tests/support/TextViewFixture.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using platform::Range;

platform::PictureRef filledPicture(QSizeF size, QColor color) {
  QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(color);
  return platform::Picture::fromImage(image);
}

class RedDiagrams final : public DiagramImageRenderer {
 public:
  using DiagramImageRenderer::render;
  platform::PictureRef render(const QString&, const MarkdownEditorTheme&) override {
    return filledPicture({2000, 1000}, Qt::red);
  }
};

class GreenImages final : public EmbeddedImageProvider {
 public:
  platform::PictureRef image(const EmbeddedImageRequest&) override { return filledPicture({200, 100}, Qt::green); }
  ServiceFingerprint fingerprint() override { return 1; }
};

// Display formulas 120 × 40 in blue, inline ones 30 × 12 in magenta.
class BlueFormulas final : public LatexRenderer {
 public:
  std::optional<LatexRenderResult> render(const QString&, double, const MarkdownEditorTheme&) override {
    return std::nullopt;
  }
  std::optional<LatexRenderResult> render(const QString&, LatexRenderMode mode, double,
                                          const MarkdownEditorTheme&) override {
    const bool display = mode == LatexRenderMode::display;
    const QSizeF size = display ? QSizeF(120, 40) : QSizeF(30, 12);
    return LatexRenderResult{filledPicture(size, display ? Qt::blue : Qt::magenta), size, display ? 0.0 : -2.0};
  }
};

// A grey code panel.
class GreyPanelHighlighter final : public SyntaxHighlighter {
 public:
  QFont codeFont(double size) override { return QFont(QStringLiteral("DejaVu Sans Mono"), int(size)); }
  platform::Color backgroundColor() override { return platform::Color::srgb(0.8, 0.8, 0.8); }
  std::optional<platform::AttributedString> highlight(const QString&, const std::optional<QString>&) override {
    return std::nullopt;
  }
  std::optional<QString> appearanceDidChangeNotification() const override { return std::nullopt; }
};

QString picturesDocument() {
  return QStringLiteral(
      "Pictures\n\n"
      "```mermaid\ngraph TD\n```\n\n"
      "![[photo.png]]\n\n"
      "$$\nx^2\n$$\n\n"
      "Inline $a$ math\n\n"
      "```\ncode line\n```\n"
      "end\n");
}

class RenderedPicturesWindowTest : public ::testing::Test, protected test::StyledPlainView {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    configuration.services.diagrams = std::make_shared<RedDiagrams>();
    configuration.services.images = std::make_shared<GreenImages>();
    configuration.services.latex = std::make_shared<BlueFormulas>();
    configuration.services.syntaxHighlighter = std::make_shared<GreyPanelHighlighter>();
    showStyled(picturesDocument(), at(u"end"), QSize(760, 900), 700);
  }

  QImage paint() { return test::paintFragments(view->layoutManager(), picturesDocument().size(), 40); }
  static qsizetype at(QStringView needle) { return picturesDocument().indexOf(needle); }
  static QRect spanOf(const QImage& image, QColor color) {
    QRect span;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == color) span |= QRect(x, y, 1, 1);
    return span;
  }
};

TEST_F(RenderedPicturesWindowTest, PicturesAreDrawnInPlaceOfTheirSource) {
  const platform::TextContainer& container = view->layoutManager().textContainer();
  ASSERT_EQ(container.width(), 700);
  ASSERT_EQ(container.lineFragmentPadding(), 5);
  const QImage image = paint();
  image.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/RenderedPicturesFragments.png"));

  // The diagram shrunk to 690 wide, its height alike, centred in the container.
  const QRect diagram = spanOf(image, Qt::red);
  EXPECT_NEAR(diagram.width(), 690, 1);
  EXPECT_NEAR(diagram.height(), 345, 1);
  EXPECT_NEAR(diagram.center().x(), 350, 2);

  // The embed, left-aligned at its natural size in place of its hidden line.
  const QRect embed = spanOf(image, Qt::green);
  EXPECT_NEAR(embed.width(), 200, 1);
  EXPECT_NEAR(embed.height(), 100, 1);
  EXPECT_NEAR(embed.left(), 5, 1);

  // Display math centred and unscaled.
  const QRect formula = spanOf(image, Qt::blue);
  EXPECT_NEAR(formula.width(), 120, 1);
  EXPECT_NEAR(formula.height(), 40, 1);
  EXPECT_NEAR(formula.center().x(), 350, 2);

  // Inline math advances by the formula's width: 30 from the opening "$" to the text after it.
  const qsizetype open = at(u"$a$");
  MarkdownTextLayoutFragment& line = fragmentAt(open);
  const QPointF origin = line.layoutFragmentFrame().topLeft();
  const qreal before = line.characterPoint(open, origin)->point.x();
  const qreal after = line.characterPoint(open + 3, origin)->point.x();
  EXPECT_NEAR(after - before, 30, 0.5);
  const QRect inlineFormula = spanOf(image, Qt::magenta);
  EXPECT_NEAR(inlineFormula.width(), 30, 1);
  EXPECT_NEAR(inlineFormula.left(), before + 0.0, 1.5);

  view->setNeedsDisplay();
  testshot::save(window, QStringLiteral("RenderedPicturesWindow.png"));
}

TEST_F(RenderedPicturesWindowTest, CaretOnTheEmbedShowsItsSourceWithThePictureBelow) {
  const qsizetype embedAt = at(u"![[photo");
  const QRectF hiddenLine = *fragmentAt(embedAt).lineRect(0, QPointF(0, 0));
  view->setSelectedRange(Range(embedAt + 4, 0));
  restyle();
  MarkdownTextLayoutFragment& fragment = fragmentAt(embedAt);
  const QRectF sourceLine = *fragment.lineRect(0, QPointF(0, 0));
  EXPECT_LT(sourceLine.height(), hiddenLine.height()) << "back to a normal line";
  const std::vector<QRectF> blocks = fragment.blockImageRects();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_NEAR(blocks[0].top(), sourceLine.bottom() + configuration.imageEmbed.imageGap, 0.5);
  EXPECT_TRUE(fragment.renderingSurfaceBounds().contains(blocks[0]));
  // The source is drawn: ink on the source line left of the picture's top.
  const QImage image = paint();
  const QRect green = spanOf(image, Qt::green);
  EXPECT_NEAR(green.height(), 100, 1);
  EXPECT_GT(green.top(), fragment.layoutFragmentFrame().top() + sourceLine.bottom());
  view->setNeedsDisplay();
  testshot::save(window, QStringLiteral("RenderedPicturesCaretOnEmbed.png"));
}

TEST_F(RenderedPicturesWindowTest, FocusModeAndASelectionThroughACodePanel) {
  const QRect diagram = spanOf(paint(), Qt::red);
  configuration.focusMode = true;
  view->setConfiguration(configuration);
  const qsizetype inlineAt = at(u"Inline");
  view->setSelectedRange(Range(inlineAt + 1, 0));
  restyle();
  EXPECT_FALSE(fragmentAt(inlineAt).isDimmedByFocusMode());
  EXPECT_TRUE(fragmentAt(0).isDimmedByFocusMode());
  EXPECT_TRUE(fragmentAt(at(u"code line")).isDimmedByFocusMode());
  // Drawn at 0.3 opacity over white: the dimmed diagram pale, the caret's line's formula full.
  const QImage focused = paint();
  EXPECT_TRUE(spanOf(focused, Qt::red).isEmpty());
  const QColor pale = focused.pixelColor(diagram.center());
  EXPECT_EQ(pale.red(), 255);
  EXPECT_NEAR(pale.green(), 0.7 * 255, 3);
  EXPECT_NEAR(spanOf(focused, Qt::magenta).width(), 30, 1);
  view->setNeedsDisplay();
  testwait::turn();
  testshot::save(window, QStringLiteral("RenderedPicturesFocusMode.png"));

  // A selection in the code block, the window inactive: the panel leaves the selection clear.
  configuration.focusMode = false;
  view->setConfiguration(configuration);
  const qsizetype code = at(u"code line");
  view->setSelectedRange(Range(code, 4));
  restyle();
  MarkdownTextLayoutFragment& panel = fragmentAt(code);
  ASSERT_TRUE(panel.isCodeBlockParagraph());
  const QPointF origin = panel.layoutFragmentFrame().topLeft();
  const QList<QRectF> selection = panel.selectionRects(origin);
  ASSERT_FALSE(selection.isEmpty());
  QImage image(QSize(700, int(view->layoutManager().usedHeight()) + 20), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::yellow);  // standing in for the selection painted below the fragments
  {
    QPainter painter(&image);
    panel.draw(painter, origin);
  }
  // Mostly the selection's colour inside (glyphs aside), the panel's beside it.
  const auto yellowShare = [&](const QRectF& rect) {
    const QRect area = rect.toAlignedRect() & image.rect();
    int yellow = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) yellow += image.pixelColor(x, y) == QColor(Qt::yellow);
    return double(yellow) / (area.width() * area.height());
  };
  const QRectF selected = selection.front().adjusted(1, 1, -1, -1);
  EXPECT_GT(yellowShare(selected), 0.5);
  EXPECT_EQ(yellowShare(selected.translated(selected.width() + 10, 0)), 0);

  QMainWindow other;
  other.setGeometry(900, 700, 200, 100);  // clear of the editor window
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  view->setNeedsDisplay();
  testwait::turn();
  testshot::save(window, QStringLiteral("RenderedPicturesSelectionInCode.png"));
}

}  // namespace
}  // namespace nv
