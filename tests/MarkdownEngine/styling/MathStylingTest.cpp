// SPDX-License-Identifier: GPL-3.0-or-later
// Display and inline math shown as rendered formulas.
#include <gtest/gtest.h>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/styling/PictureTokenPasses.h"
#include "tests/support/PictureStylingContext.h"

namespace nv {
namespace {

using platform::AttrKey;
using platform::Range;

// Renders every formula 30 × 12 (display: 900 × 40) with baseline offset -3,
// remembering the sizes and colours it was asked for.
class RecordingLatexRenderer final : public LatexRenderer {
 public:
  // Only the overload taking a mode answers. A request through this one gives no formula and
  // leaves no trace in the recorded lists.
  std::optional<LatexRenderResult> render(const QString&, double, const MarkdownEditorTheme&) override {
    return std::nullopt;
  }
  std::optional<LatexRenderResult> render(const QString& latex, LatexRenderMode mode, double fontSize,
                                          const MarkdownEditorTheme& theme) override {
    formulas << latex;
    sizes.push_back(fontSize);
    // Both appearance colours are stored, so each formula adds two entries, the light one first.
    colours.push_back(theme.latexLightModeText);
    colours.push_back(theme.latexDarkModeText);
    const QSizeF size = mode == LatexRenderMode::display ? QSizeF(900, 40) : QSizeF(30, 12);
    // The picture paints nothing, since the tests look only at its identity, size and baseline
    // offset.
    return LatexRenderResult{platform::Picture::fromDrawing(size, [](QPainter&, const QRectF&) {}), size, -3};
  }
  QStringList formulas;
  std::vector<double> sizes;
  std::vector<platform::Color> colours;
};

// Pairs a styling context with the recorder it renders through. Both hold the same renderer, so
// what the styling passes ask for can be read back here after they run.
struct MathStyling {
  std::shared_ptr<RecordingLatexRenderer> renderer = std::make_shared<RecordingLatexRenderer>();
  MarkdownStyler::StylingContext context;

  explicit MathStyling(const QString& text) : context(test::pictureStylingContext(text)) {
    context.configuration.services.latex = renderer;
  }
  // Has to be called before a pass is run, as the passes read the active tokens from the context.
  void activateAll() { test::activateAllTokens(context); }
  // Each call starts from an empty run list, but the recorder keeps adding to its lists over
  // repeated calls.
  AttributeRuns block() {
    AttributeRuns out;
    MarkdownStyler::styleBlockLatex(context, out);
    return out;
  }
  AttributeRuns inlineRuns() {
    AttributeRuns out;
    MarkdownStyler::styleInlineLatex(context, out);
    return out;
  }
};

// A run without a foreground colour yields an empty optional, which never equals the muted colour.
bool hasMutedMarker(const AttributeRuns& runs, const MarkdownEditorConfiguration& configuration) {
  return std::any_of(runs.begin(), runs.end(), [&](const AttributeRun& run) {
    return run.attributes.get<platform::Color>(AttrKey::foregroundColor) == configuration.theme.mutedText;
  });
}

TEST(BlockMath, CentredAndNeverScaled) {
  MathStyling styling(QStringLiteral("$$\nx^2\n$$\n"));
  const AttributeRuns runs = styling.block();
  EXPECT_EQ(runs.front().attributes.get<int>(AttrKey::spellingState), 0);
  const AttributeRun* formula = test::renderedPictureRun(runs);
  ASSERT_TRUE(formula);
  EXPECT_EQ(styling.renderer->formulas, QStringList{QStringLiteral("x^2")});
  // The formula keeps its full 900 by 40, and the renderer's baseline offset of -3 becomes the top
  // of the bounds.
  EXPECT_EQ(attr::latexImageBoundsIn(formula->attributes), QRectF(0, -3, 900, 40));
  // The centred style may be in a different run from the picture, so all the runs are searched.
  bool centred = false;
  for (const AttributeRun& run : runs)
    if (const auto style = run.attributes.get<platform::ParagraphStyle>(AttrKey::paragraphStyle))
      centred |= style->alignment == platform::TextAlignment::center;
  EXPECT_TRUE(centred);
}

TEST(BlockMath, SourceStaysWhenNothingIsDrawn) {
  MathStyling active(QStringLiteral("$$\nx^2\n$$\n"));
  active.activateAll();
  // Content of spaces alone has no formula to draw, so its markers stay visible and muted just as
  // they do for an active token.
  MathStyling blank(QStringLiteral("$$\n  \n$$\n"));
  for (MathStyling* styling : {&active, &blank}) {
    const AttributeRuns runs = styling->block();
    EXPECT_FALSE(test::renderedPictureRun(runs));
    EXPECT_TRUE(hasMutedMarker(runs, styling->context.configuration));
    EXPECT_EQ(runs.front().attributes.get<int>(AttrKey::spellingState), 0);
  }
  // For an active block the renderer isn't even asked, so no formula is rendered only to be
  // dropped.
  EXPECT_TRUE(active.renderer->formulas.isEmpty());
}

TEST(InlineMath, AnchorAdvancesByTheFormulaWidth) {
  MathStyling styling(QStringLiteral("Area $a+b$ here\n"));
  const AttributeRuns runs = styling.inlineRuns();
  const AttributeRun* anchor = test::renderedPictureRun(runs);
  ASSERT_TRUE(anchor);
  // The dollar sign is at offset 5, so the anchor is "a" at 6, and "+b" at 7 and 8 is the rest.
  EXPECT_EQ(anchor->range, Range(6, 1));
  EXPECT_FALSE(attr::latexIsBlockIn(anchor->attributes));
  EXPECT_EQ(attr::latexImageBoundsIn(anchor->attributes), QRectF(0, -3, 30, 12));
  const QFont& marker = styling.context.latexMarkerFont;
  // The anchor's glyph plus its kern is exactly the formula; the rest takes no room.
  EXPECT_NEAR(*anchor->attributes.get<double>(AttrKey::kern) + MarkdownASTStyler::textWidth(u"a", marker), 30, 1e-9);
  // The two characters' widths and their two kerns have to add up to zero, or the text after the
  // formula would shift.
  double restAdvance = 0;
  for (const AttributeRun& run : runs)
    if (run.range == Range(7, 2))
      restAdvance = MarkdownASTStyler::textWidth(u"+b", marker) + 2 * *run.attributes.get<double>(AttrKey::kern);
  EXPECT_NEAR(restAdvance, 0, 1e-9);
  EXPECT_EQ(styling.renderer->sizes, std::vector<double>{16});
}

TEST(InlineMath, HeadingSizesQuoteColoursAndExclusions) {
  MathStyling headings(QStringLiteral("## Two $x$\n\n###### Six $y$\n\nplain $z$\n"));
  headings.inlineRuns();
  ASSERT_EQ(headings.renderer->sizes.size(), 3u);
  // Formulas take the size of the text around them: 16 * 1.5 = 24 in the second-level heading, 16
  // * 0.67 = 10.72 in the sixth-level one and 16 in body text.
  EXPECT_DOUBLE_EQ(headings.renderer->sizes[0], 16 * 1.5);
  EXPECT_DOUBLE_EQ(headings.renderer->sizes[1], 16 * 0.67);
  EXPECT_DOUBLE_EQ(headings.renderer->sizes[2], 16);

  MathStyling quote(QStringLiteral("> quoted $x$\n"));
  quote.inlineRuns();
  const platform::Color muted = quote.context.configuration.theme.mutedText;
  // In a quote both the light and the dark text colour are replaced by the muted one before
  // rendering, so the formula matches the quoted text in either appearance.
  EXPECT_EQ(quote.renderer->colours, (std::vector<platform::Color>{muted, muted}));

  // Inside table cells and code spans this pass adds no runs at all, not even muted markers.
  for (const char* excluded : {"| a | b |\n|---|---|\n| $x$ | 2 |\n", "`code $x$ here`\n"}) {
    MathStyling styling(QString::fromUtf8(excluded));
    EXPECT_TRUE(styling.inlineRuns().empty()) << excluded;
  }

  MathStyling active(QStringLiteral("see $x$\n"));
  active.activateAll();
  const AttributeRuns runs = active.inlineRuns();
  EXPECT_FALSE(test::renderedPictureRun(runs));
  EXPECT_TRUE(hasMutedMarker(runs, active.context.configuration));
}

}  // namespace
}  // namespace nv
