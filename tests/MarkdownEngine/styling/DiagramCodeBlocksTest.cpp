// SPDX-License-Identifier: GPL-3.0-or-later
// Fenced diagram blocks shown as their rendered picture.
#include <gtest/gtest.h>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/styling/PictureTokenPasses.h"
#include "tests/support/PictureStylingContext.h"

namespace nv {
namespace {

using platform::AttrKey;
using platform::Range;

// Renders every accepted fence as a picture of `size`, remembering what it was asked.
class SizedDiagramRenderer final : public DiagramImageRenderer {
 public:
  using DiagramImageRenderer::render;
  // Returns no picture, so any picture seen in these tests must have come through the overload
  // that is given the fence's language.
  platform::PictureRef render(const QString&, const MarkdownEditorTheme&) override { return nullptr; }
  // The comparison is exact and lowercase. A fence written as " MERMAID " is therefore accepted
  // only if its language was trimmed and lowercased before this call.
  bool acceptsFence(const QString& language) override {
    return language == QLatin1String("mermaid") || language.startsWith(QLatin1String("norvel-"));
  }
  // Each call is logged as "language:source", so a test can check both what was passed and how
  // often. The picture draws nothing, as only its size matters here.
  platform::PictureRef render(const QString& source, const QString& language, const MarkdownEditorTheme&) override {
    rendered << language + QLatin1Char(':') + source;
    return platform::Picture::fromDrawing(size, [](QPainter&, const QRectF&) {});
  }
  // Wider than the container by default, which forces shrinking. Tests change it between runs to
  // try other sizes.
  QSizeF size{2000, 1000};
  QStringList rendered;
};

struct DiagramStyling {
  std::shared_ptr<SizedDiagramRenderer> renderer = std::make_shared<SizedDiagramRenderer>();
  // The bridge in the context is built on this object's address. Declared before the context, the
  // layout is destroyed after it and outlives the context's hold on the bridge.
  platform::LayoutManager layout;
  MarkdownStyler::StylingContext context;

  // The padding of 5 counts on both sides, so a container of 700 leaves 700 - 2 × 5 = 690 for a
  // picture.
  explicit DiagramStyling(const QString& text) : context(test::pictureStylingContext(text)) {
    context.baseDefaultLineHeight = 20;
    context.configuration.services.diagrams = renderer;
    layout.textContainer().setSize(QSizeF(700, platform::TextContainer::unlimited));
    layout.textContainer().setLineFragmentPadding(5);
    context.layoutBridge = std::make_shared<LayoutBridge>(&layout);
  }
  // Starts from an empty list at every call, so a test can change the renderer or the context and
  // style the same text again.
  AttributeRuns runs() {
    AttributeRuns out;
    MarkdownStyler::styleCodeBlocks(context, out);
    return out;
  }
};

// Takes the first run that carries a picture. An empty result means that no block was shown as
// one.
std::optional<QRectF> diagramPictureBounds(const AttributeRuns& runs) {
  for (const AttributeRun& run : runs)
    if (attr::latexRenderedImageIn(run.attributes)) return attr::latexImageBoundsIn(run.attributes);
  return std::nullopt;
}

// The 2000 × 1000 picture is scaled to the 690 available and keeps its proportions, which makes it
// 345 high.
TEST(DiagramCodeBlocks, AcceptedFencesShrinkToTheContainerAndCentre) {
  DiagramStyling styling(QStringLiteral("intro\n\n``` MERMAID \ngraph TD\n```\n\nafter\n"));
  const AttributeRuns runs = styling.runs();
  EXPECT_EQ(styling.renderer->rendered, QStringList{QStringLiteral("mermaid:graph TD")});
  const auto bounds = diagramPictureBounds(runs);
  ASSERT_TRUE(bounds);
  EXPECT_EQ(*bounds, QRectF(0, 0, 690, 345));
  // Alignment and spacing have to be found together in one run; finding each in a different run
  // would not count.
  bool centred = false;
  for (const AttributeRun& run : runs)
    if (const auto style = run.attributes.get<platform::ParagraphStyle>(AttrKey::paragraphStyle))
      centred |= style->alignment == platform::TextAlignment::center && style->paragraphSpacingBefore == 10;
  EXPECT_TRUE(centred);

  styling.renderer->size = QSizeF(300, 100);
  EXPECT_EQ(diagramPictureBounds(styling.runs()), QRectF(0, 0, 300, 100)) << "never enlarged";

  // Without a bridge there is no container to measure, and the width falls back to 650: 2000 ×
  // 1000 becomes 650 × 325.
  styling.context.layoutBridge.reset();
  styling.renderer->size = QSizeF(2000, 1000);
  EXPECT_EQ(diagramPictureBounds(styling.runs()), QRectF(0, 0, 650, 325)) << "the fallback width";
}

// Not one run may come out, rather than just no picture: any attribute written here would alter a
// block that is to stay as code. The last case is accepted by the renderer and turned down for the
// size of its picture.
TEST(DiagramCodeBlocks, BlocksLeftAsCode) {
  struct Case {
    const char* text;
    QSizeF size;
  };
  const Case cases[] = {
      {"```\ngraph TD\n```\n", {200, 100}},       // no language
      {"```mermaid\n  \n```\n", {200, 100}},      // only whitespace
      {"```python\nx = 1\n```\n", {200, 100}},    // not a diagram
      {"```mermaid\ngraph TD\n```\n", {1, 300}},  // too thin to show
  };
  for (const Case& c : cases) {
    DiagramStyling styling(QString::fromUtf8(c.text));
    styling.renderer->size = c.size;
    EXPECT_TRUE(styling.runs().empty()) << c.text;
  }
}

// The renderer gets each line of the body as written, only the fence lines and
// the line breaks around the body taken away: a plugin table's last row may end
// in an empty cell.
TEST(DiagramCodeBlocks, TheRendererGetsTheBodyAsWritten) {
  // The two leading spaces and the tab that ends the last row must survive. The blank line before
  // the closing fence is dropped along with the line feed after the row.
  DiagramStyling styling(QStringLiteral("```norvel-table\n  h1\th2\nx\t\n\n```\n"));
  EXPECT_TRUE(diagramPictureBounds(styling.runs()));
  EXPECT_EQ(styling.renderer->rendered, QStringList{QStringLiteral("norvel-table:  h1\th2\nx\t")});
}

TEST(DiagramCodeBlocks, SharingItsParagraphKeepsOnlyTheClearBackground) {
  // A fence after text on its line, as a token: the tokenizer makes none for it.
  DiagramStyling styling(QStringLiteral("intro ```mermaid\ngraph TD\n```\n"));
  styling.context.tokens = MarkdownTokens{
      MarkdownToken{MarkdownTokenKind::codeBlock(), Range(6, 24), Range(17, 9), {Range(6, 11), Range(26, 4)}, {}}};
  const AttributeRuns runs = styling.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].attributes.get<int>(AttrKey::spellingState), 0);
  EXPECT_EQ(runs[0].attributes.get<platform::Color>(AttrKey::backgroundColor), platform::Color::clear());
}

TEST(DiagramCodeBlocks, TheCaretInsideShowsTheSource) {
  DiagramStyling styling(QStringLiteral("```mermaid\ngraph TD\n```\n"));
  // Shows first that this text does give a picture, so that the empty result further down can only
  // be due to the active token.
  ASSERT_TRUE(diagramPictureBounds(styling.runs()));
  qsizetype index = 0;
  // Active tokens are named by their position in the token list, so the counter has to advance for
  // every token, not just for code blocks.
  for (const MarkdownToken& token : styling.context.tokens) {
    if (token.kind.tag() == MarkdownTokenKind::Tag::codeBlock) styling.context.activeTokenIndices.insert(index);
    ++index;
  }
  EXPECT_TRUE(styling.runs().empty());
}

}  // namespace
}  // namespace nv
