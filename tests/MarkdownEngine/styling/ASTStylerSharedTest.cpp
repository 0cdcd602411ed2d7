// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QPainter>

#include "MarkdownEngine/styling/MarkdownASTStyler.h"

namespace nv {
namespace {

using platform::AttrKey;
using platform::Range;

// Exercises the styler's shared helpers: the test of whether a caret makes a span active, the
// attributes that hide markers, added font traits, and the caches of text widths and images.
// contextWith sets only a text and a caret, which is what the caret test needs, and sans supplies
// one family at a chosen size. The caches outlive a single test, so the tests compare with a count
// read beforehand or overfill a cache and expect its exact limit.
MarkdownASTStyler::Ctx contextWith(const QString& text, qsizetype caret) {
  MarkdownASTStyler::Ctx ctx;
  ctx.ns = text;
  ctx.caret = caret;
  return ctx;
}

// The size is set separately because the constructor takes whole points only, while the hidden
// markers need 0.1.
QFont sans(double size) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(size);
  return font;
}

TEST(ActiveSpan, CaretInsideOrRightAfterUnlessTheSpanEndsALine) {
  // A range is a start and a length, so Range(2, 5) ends at 7 and a caret at 7 still counts. That
  // end position is lost when the span's last unit is a line break: Range(0, 2) of "a\nb" ends at
  // 2, where the next line starts.
  struct Case {
    const char* text;
    Range span;
    qsizetype caret;
    bool active;
  };
  const Case cases[] = {
      {"a **b**", Range(2, 5), 2, true},   // at the start
      {"a **b**", Range(2, 5), 4, true},   // inside
      {"a **b**", Range(2, 5), 7, true},   // right after, the paragraph's end
      {"a **b**", Range(2, 5), 1, false},  // before
      {"a\nb", Range(0, 2), 2, false},     // right after a line feed
      {"a\rb", Range(0, 2), 2, false},     // right after a carriage return
      {"abc", Range(1, 0), 1, false},      // an empty span, caret at it
      {"abc", Range(0, 3), -1, false},     // a view that is not editable
      {"abc", Range(0, 3), 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " caret " << c.caret);
    EXPECT_EQ(MarkdownASTStyler::isActive(c.span, contextWith(QString::fromUtf8(c.text), c.caret)), c.active);
  }
}

TEST(HiddenMarkers, TakeNoRoomAndShowNothing) {
  auto ctx = contextWith(QStringLiteral("x"), 0);
  ctx.inlineMarkerFont = sans(0.1);
  const auto a = MarkdownASTStyler::hiddenMarkerAttributes(ctx);
  // The exact count makes a further attribute fail here even if the three checked below stay
  // right.
  EXPECT_EQ(a.size(), 3);
  EXPECT_EQ(a.get<QFont>(AttrKey::font), ctx.inlineMarkerFont);
  EXPECT_EQ(a.get<platform::Color>(AttrKey::foregroundColor), platform::Color::clear());
  EXPECT_EQ(a.get<bool>(AttrKey::zeroAdvance), true);
}

TEST(FontTraits, AddsFacesTheFamilyHas) {
  const QFont body = sans(14);
  // The 2 asks for bold. Size and family must survive, and asking again for a trait the font
  // already has must not undo it.
  const QFont bold = MarkdownASTStyler::fontAddingTraits(2, body);
  EXPECT_TRUE(bold.bold());
  EXPECT_EQ(bold.pointSizeF(), 14);
  EXPECT_EQ(bold.family(), body.family());
  const QFont again = MarkdownASTStyler::fontAddingTraits(2, bold);
  EXPECT_TRUE(again.bold());
  EXPECT_EQ(again.pointSizeF(), 14);
  EXPECT_EQ(MarkdownASTStyler::fontAddingTraits(0, body), body);
  // A family without the face keeps the font as it was.
  QFont unknown(QStringLiteral("No Such Family 5678"));
  unknown.setPointSizeF(12);
  EXPECT_EQ(MarkdownASTStyler::fontAddingTraits(3, unknown), unknown);
}

TEST(TextWidthCache, KeysByFaceSizeAndText) {
  const QString text = QStringLiteral("width cache probe");
  // The differences below hold only if no other test measures this text and the cache still has
  // room. The order of definition gives that room, as the test that fills the cache comes later.
  const qsizetype before = MarkdownASTStyler::textWidthCacheCount();
  const double w13 = MarkdownASTStyler::textWidth(text, sans(13));
  EXPECT_GT(w13, 0);
  EXPECT_EQ(MarkdownASTStyler::textWidth(text, sans(13)), w13);
  EXPECT_EQ(MarkdownASTStyler::textWidthCacheCount(), before + 1);  // the same face and size: one entry
  EXPECT_GT(MarkdownASTStyler::textWidth(text, sans(26)), w13);
  EXPECT_EQ(MarkdownASTStyler::textWidthCacheCount(), before + 2);  // another size
  QFont bold = sans(13);
  bold.setBold(true);
  MarkdownASTStyler::textWidth(text, bold);
  EXPECT_EQ(MarkdownASTStyler::textWidthCacheCount(), before + 3);  // another face
  EXPECT_DOUBLE_EQ(w13, QFontMetricsF(sans(13)).horizontalAdvance(text));
}

TEST(TextWidthCache, EvictsByCount) {
  const QFont font = sans(11);
  // 4200 different texts pass the limit by 104, so the count ends at the limit whatever was there
  // before. A cache that emptied itself when full would end far lower.
  for (int i = 0; i < 4200; ++i) MarkdownASTStyler::textWidth(QStringLiteral("evict %1").arg(i), font);
  EXPECT_EQ(MarkdownASTStyler::textWidthCacheCount(), 4096);
}

TEST(ImageCache, SymbolsAreSharedAndUnknownNamesAnswerNothing) {
  const QFont font = sans(24);
  const auto red = platform::Color::srgb(1, 0, 0);
  const auto symbol = MarkdownASTStyler::symbolImage(u"info.circle", red, font);
  ASSERT_TRUE(symbol);
  // The font's point size gives the side of the square.
  EXPECT_EQ(symbol->size(), QSizeF(24, 24));
  EXPECT_EQ(MarkdownASTStyler::symbolImage(u"info.circle", red, font), symbol);
  EXPECT_NE(MarkdownASTStyler::symbolImage(u"info.circle", std::nullopt, font), symbol);
  EXPECT_NE(MarkdownASTStyler::symbolImage(u"info.circle", red, sans(12)), symbol);

  // A name without a drawing must not take up a cache entry. Names are case-sensitive, so
  // "Info.Circle" is unknown too.
  const qsizetype before = MarkdownASTStyler::imageCacheCount();
  EXPECT_EQ(MarkdownASTStyler::symbolImage(u"no.such.symbol", red, font), nullptr);
  EXPECT_EQ(MarkdownASTStyler::symbolImage(u"Info.Circle", red, font), nullptr);
  EXPECT_EQ(MarkdownASTStyler::imageCacheCount(), before);

  // Drawn in the tint: red ink, no other colour.
  const QImage image = symbol->toImage(2);
  int redPixels = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Soft edge pixels are only partly opaque and say little about the tint, so only nearly
      // opaque ones are judged.
      if (c.alpha() < 200) continue;
      EXPECT_TRUE(c.red() > 240 && c.green() < 16 && c.blue() < 16) << c.name().toStdString();
      ++redPixels;
    }
  // Without this count an empty image would pass, since the loop would have judged nothing.
  EXPECT_GT(redPixels, 20);

  for (const char16_t* name :
       {u"lightbulb", u"exclamationmark.bubble", u"exclamationmark.triangle", u"exclamationmark.octagon", u"square",
        u"checkmark.square.fill", u"chevron.down", u"chevron.right", u"highlighter", u"doc.on.doc",
        u"exclamationmark.icloud", u"photo", u"video"})
    EXPECT_TRUE(MarkdownASTStyler::symbolImage(QStringView(name), std::nullopt, font))
        << QString::fromUtf16(name).toStdString();
}

TEST(ImageCache, TextImagesOfTextOnly) {
  const QFont font = sans(20);
  const qsizetype before = MarkdownASTStyler::imageCacheCount();
  EXPECT_EQ(MarkdownASTStyler::textImage(u"", font), nullptr);
  EXPECT_EQ(MarkdownASTStyler::imageCacheCount(), before);
  const auto image = MarkdownASTStyler::textImage(u"Ag", font);
  ASSERT_TRUE(image);
  EXPECT_EQ(MarkdownASTStyler::textImage(u"Ag", font), image);
  // Fractional sizes are rounded up to whole units, so an advance of 25.3 would give a width of
  // 26.
  EXPECT_EQ(image->size().width(), std::ceil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Ag"))));
  const QFontMetricsF metrics(font);
  EXPECT_EQ(image->size().height(), std::ceil(metrics.ascent() + metrics.descent() + metrics.leading()));
  const QImage pixels = image->toImage(1);
  bool ink = false;
  for (int y = 0; y < pixels.height() && !ink; ++y)
    for (int x = 0; x < pixels.width() && !ink; ++x) ink = qAlpha(pixels.pixel(x, y)) > 128;
  EXPECT_TRUE(ink);
}

TEST(ImageCache, EvictsByCount) {
  const QFont font = sans(9);
  // 600 different texts exceed the limit by 88, so the result does not depend on what earlier
  // tests cached.
  for (int i = 0; i < 600; ++i) MarkdownASTStyler::textImage(QString::number(i), font);
  EXPECT_EQ(MarkdownASTStyler::imageCacheCount(), 512);
}

}  // namespace
}  // namespace nv
