// SPDX-License-Identifier: GPL-3.0-or-later
// Image embeds and image links shown as pictures, previewed below the
// source while the caret is inside, or left as source with muted markers.
#include <gtest/gtest.h>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/styling/PictureTokenPasses.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "tests/support/PictureStylingContext.h"

namespace nv {
namespace {

using platform::AttrKey;
using platform::Range;

// A picture of `size` for every name but "missing".
class SizedImageProvider final : public EmbeddedImageProvider {
 public:
  platform::PictureRef image(const EmbeddedImageRequest& request) override {
    requests.push_back(request);
    if (request.name == QLatin1String("missing")) return nullptr;
    // The drawing is empty because the tests look only at the size, which the styler turns into
    // bounds.
    return platform::Picture::fromDrawing(size, [](QPainter&, const QRectF&) {});
  }
  ServiceFingerprint fingerprint() override { return 1; }
  QSizeF size{400, 200};
  std::vector<EmbeddedImageRequest> requests;
};

// Holds what one styling call needs: a provider that records its requests, a layout that gives the
// available width, and the context joining them. Set up the context first, then call embeds() or
// links(), which each return fresh runs.
struct ImageStyling {
  std::shared_ptr<SizedImageProvider> provider = std::make_shared<SizedImageProvider>();
  // Declared before the context and so destroyed after it, since the context holds a bridge built
  // on this object's address.
  platform::LayoutManager layout;
  MarkdownStyler::StylingContext context;

  explicit ImageStyling(const QString& text, QSizeF size = {400, 200}) : context(test::pictureStylingContext(text)) {
    provider->size = size;
    // The context shares the provider with the fixture, so a test can read the requests after
    // styling.
    context.configuration.services.images = provider;
    layout.textContainer().setSize(QSizeF(700, platform::TextContainer::unlimited));
    // The padding applies on both sides, which leaves 700 - 2 * 5 = 690 for a picture. The capped
    // widths in the tests rest on this number.
    layout.textContainer().setLineFragmentPadding(5);
    context.layoutBridge = std::make_shared<LayoutBridge>(&layout);
  }
  void activateAll() { test::activateAllTokens(context); }
  AttributeRuns embeds() {
    AttributeRuns out;
    MarkdownStyler::styleImageEmbeds(context, out);
    return out;
  }
  AttributeRuns links() {
    AttributeRuns out;
    MarkdownStyler::styleImageLinks(context, out);
    return out;
  }
};

// Only muted-colour runs over the markers.
bool onlyMutedMarkers(const AttributeRuns& runs, const MarkdownEditorConfiguration& configuration) {
  // Without this, a styler that wrote nothing would pass as one that muted the markers.
  if (runs.empty()) return false;
  // Each run must carry the muted colour and no second attribute, so a leftover picture, kern or
  // paragraph style fails the check.
  for (const AttributeRun& run : runs)
    if (run.attributes.get<platform::Color>(AttrKey::foregroundColor) != configuration.theme.mutedText ||
        run.attributes.size() != 1)
      return false;
  return true;
}

// The height follows the width in the natural proportion: 100 of 400 gives 50 of 200, and 2000 by
// 100 capped at 690 gives 34.5. A requested width is held between 50 and the container's 690.
TEST(ImageEmbeds, WidthRules) {
  struct Case {
    const char* text;
    QSizeF natural;
    QSizeF shown;
  };
  const Case cases[] = {
      {"![[photo.png]]\n", {400, 200}, {400, 200}},     {"![[photo.png|100]]\n", {400, 200}, {100, 50}},
      {"![[photo.png|20]]\n", {400, 200}, {50, 25}},     // the minimum width
      {"![[photo.png|0]]\n", {400, 200}, {400, 200}},    // no width: natural
      {"![[photo.png]]\n", {2000, 100}, {690, 34.5}},    // capped by the container
      {"![[photo.png|900]]\n", {400, 200}, {690, 345}},  // enlarged up to the container
  };
  for (const Case& c : cases) {
    ImageStyling styling(QString::fromUtf8(c.text), c.natural);
    const AttributeRuns runs = styling.embeds();
    const AttributeRun* image = test::renderedPictureRun(runs);
    ASSERT_TRUE(image) << c.text;
    EXPECT_EQ(attr::latexImageBoundsIn(image->attributes), QRectF(QPointF(0, 0), c.shown)) << c.text;
    EXPECT_TRUE(attr::latexIsBlockIn(image->attributes));
    // A missing offset, not an offset of zero, marks a picture drawn in the place of its source.
    EXPECT_FALSE(attr::latexBlockOffsetYIn(image->attributes)) << "in place of the hidden line";
  }
}

TEST(ImageEmbeds, CaretInsidePreviewsThePictureBelowTheSource) {
  ImageStyling styling(QStringLiteral("![[photo.png]]\n"));
  // Makes the tokens active, as they are with the caret inside, which switches from replacing the
  // source to previewing below it.
  styling.activateAll();
  const AttributeRuns runs = styling.embeds();
  const AttributeRun* image = test::renderedPictureRun(runs);
  ASSERT_TRUE(image);
  const auto& embed = styling.context.configuration.imageEmbed;
  const double line = naturalLineHeight(styling.context.baseFont);
  // The picture starts one text line plus the gap below the top, so it clears the source line that
  // stays visible.
  EXPECT_EQ(attr::latexBlockOffsetYIn(image->attributes), line + embed.imageGap);
  const auto style = runs.front().attributes.get<platform::ParagraphStyle>(AttrKey::paragraphStyle);
  ASSERT_TRUE(style);
  // Equal minimum and maximum pin the source line to its natural height, so the picture cannot
  // stretch it.
  EXPECT_EQ(style->minimumLineHeight, line);
  EXPECT_EQ(style->maximumLineHeight, line);
  // The room for the preview is made after the paragraph: the picture's height of 200, the gap
  // above it and the usual spacing below. Without it the next paragraph would run into the
  // picture.
  EXPECT_EQ(style->paragraphSpacing, 200 + embed.imageGap + embed.paragraphSpacing);
  // The markers stay visible, muted.
  EXPECT_EQ(runs.back().attributes.get<platform::Color>(AttrKey::foregroundColor),
            styling.context.configuration.theme.mutedText);
}

TEST(ImageEmbeds, NoPictureLeavesMutedMarkers) {
  struct Case {
    const char* text;
    QSizeF natural;
  };
  // Each case fails for a different reason: other text on the line, no picture from the provider,
  // or a picture with one side of zero, which has no usable proportion.
  const Case cases[] = {
      {"![[photo.png]] and text\n", {400, 200}},  // shares its line
      {"![[missing]]\n", {400, 200}},
      {"![[photo.png]]\n", {0, 200}},  // a picture without width
      {"![[photo.png]]\n", {300, 0}},
  };
  for (const Case& c : cases) {
    ImageStyling styling(QString::fromUtf8(c.text), c.natural);
    EXPECT_TRUE(onlyMutedMarkers(styling.embeds(), styling.context.configuration)) << c.text;
  }
  ImageStyling inCode(QStringLiteral("`![[photo.png]]`\n"));
  // Inside inline code the embed is plain text, so not even the markers are muted.
  EXPECT_TRUE(inCode.embeds().empty());
}

TEST(ImageEmbeds, TheStoredIdentityJoinsTheReference) {
  ImageStyling styling(QStringLiteral("![[photo.png]]\n"));
  const QString id = QStringLiteral("123E4567-E89B-12D3-A456-426614174000");
  // Answers the same identifier whatever range is asked for. It captures `id` by reference, so
  // `id` must live until styling is done.
  styling.context.wikiLinkIDProvider = [&](Range) { return std::optional<QString>(id); };
  const AttributeRuns runs = styling.embeds();
  ASSERT_FALSE(runs.empty());
  // The identifier is put on the name alone: 3 units of "![[" come before the 9 of "photo.png".
  EXPECT_EQ(runs.front().range, Range(3, 9));
  EXPECT_EQ(runs.front().attributes.get<QString>(attr::wikiLinkID()), id);
  ASSERT_EQ(styling.provider->requests.size(), 1u);
  // The source text holds no identifier, so the one in the request can only come from the
  // context's provider.
  EXPECT_EQ(styling.provider->requests[0].id, id);
  EXPECT_TRUE(test::renderedPictureRun(runs));
}

TEST(ImageLinks, LocationAsksTheProviderAndNarrowPicturesGrow) {
  ImageStyling styling(QStringLiteral("![alt](pics/a.png)\n"), QSizeF(20, 10));
  const AttributeRuns runs = styling.links();
  ASSERT_EQ(styling.provider->requests.size(), 1u);
  // A link gives the provider its location as the name, with the other fields left empty.
  EXPECT_EQ(styling.provider->requests[0], (EmbeddedImageRequest{QStringLiteral("pics/a.png"), {}, {}}));
  const AttributeRun* image = test::renderedPictureRun(runs);
  ASSERT_TRUE(image);
  // A picture 20 wide is raised to the minimum of 50, a factor of 2.5 that takes the height from
  // 10 to 25.
  EXPECT_EQ(attr::latexImageBoundsIn(image->attributes), QRectF(0, 0, 50, 25));
  // The location is hidden too and takes no room.
  ASSERT_EQ(runs.back().range, Range(7, 10));
  EXPECT_EQ(runs.back().attributes.get<platform::Color>(AttrKey::foregroundColor), platform::Color::clear());
  // Each of the 10 units gets a negative kern of a tenth of the text's width in the marker font,
  // so together they cancel the width that the clear text would still take up.
  EXPECT_EQ(runs.back().attributes.get<double>(AttrKey::kern),
            -MarkdownASTStyler::textWidth(u"pics/a.png", styling.context.latexMarkerFont) / 10);

  ImageStyling missing(QStringLiteral("![alt](missing)\n"));
  EXPECT_TRUE(onlyMutedMarkers(missing.links(), missing.context.configuration));
  // An empty location, as a token: the tokenizer makes none for it.
  ImageStyling empty(QStringLiteral("![alt]()\n"));
  // The ranges are laid out by hand for "![alt]()": the whole is 0 to 8, the alt text 2 to 5, and
  // the markers are "![", "]", "(" and ")".
  empty.context.tokens = MarkdownTokens{MarkdownToken{MarkdownTokenKind::imageLink(),
                                                      Range(0, 8),
                                                      Range(2, 3),
                                                      {Range(0, 2), Range(5, 1), Range(6, 1), Range(7, 1)},
                                                      {}}};
  EXPECT_TRUE(onlyMutedMarkers(empty.links(), empty.context.configuration));
  // An empty location must be turned down before the provider is asked.
  EXPECT_TRUE(empty.provider->requests.empty());
  ImageStyling inCode(QStringLiteral("```\n![alt](a.png)\n```\n"));
  EXPECT_TRUE(inCode.links().empty());
}

}  // namespace
}  // namespace nv
