// SPDX-License-Identifier: GPL-3.0-or-later
// Formula typesetting and drawing end to end: rewrites, sizes, padding, ink
// measurement, on-demand drawing and the generated commands for characters
// the TeX font lacks.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <thread>

#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngineLatex/CacheEntry.h"
#include "MarkdownEngineLatex/FormulaDrawing.h"
#include "MarkdownEngineLatex/FormulaTypesetter.h"
#include "MarkdownEngineLatex/MathDisplay.h"
#include "MarkdownEngineLatex/MathJaxSymbolTable.h"
#include "MarkdownEngineLatex/MathLabel.h"
#include "MarkdownEngineLatex/MissingGlyphs.h"
#include "MarkdownEngineLatex/PhysicsMacros.h"

namespace nv {

namespace {

// Renders formulas through a FormulaTypesetter and checks the resulting cache entries against the
// MathDisplay that the same typesetter gives for the same source. Pictures are painted into a
// white image at twice their size, and the dark pixels are then searched for where the ink lies. A
// typesetter keeps a label whose source and layout count outlive a render, so the tests read them
// afterwards to see what was laid out and how often. Generated commands go into the process-wide
// symbol table, which the tests share. FormulaDrawing is also built directly, with a ready display
// or none, to pin when it typesets and how it measures ink.
constexpr double padding = 3;

std::optional<CacheEntry> render(const std::shared_ptr<FormulaTypesetter>& typesetter, const QString& latex,
                                 LatexRenderMode mode = LatexRenderMode::display) {
  return renderFresh(typesetter, latex, mode, Qt::black, 16, padding);
}

// The image painted at twice its size into white.
QImage painted(const CacheEntry& entry) {
  // Twice the width is truncated but twice the height is rounded up, because heights may be
  // fractional: 20.3 points give 40.6 and so 41 rows, which keeps the last partly covered row.
  QImage image(QSize(int(entry.size.width() * 2), int(std::ceil(entry.size.height() * 2))), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so without the fill the ink search would read garbage.
  image.fill(Qt::white);
  QPainter painter(&image);
  entry.image->draw(painter, QRectF(QPointF(0, 0), entry.size * 2));
  return image;
}

// The bounds of the pixels darker than white; null without any.
QRect inkBounds(const QImage& image, QRect within = {}) {
  // A null rectangle stands for the whole image, so a caller cannot use one to ask for an empty
  // search.
  if (within.isNull()) within = image.rect();
  QRect bounds;
  for (int y = within.top(); y <= within.bottom(); ++y) {
    for (int x = within.left(); x <= within.right(); ++x) {
      // Uniting with a null rectangle gives the other one, so the first dark pixel becomes the
      // bounds and later ones extend them. The limit of 200 leaves out the faintest antialiased
      // edges.
      if (qGray(image.pixel(x, y)) < 200) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

// A display of `width` × `height` points whose ink reaches `inkWidth`
// points to the right.
std::shared_ptr<MathDisplay> testDisplay(double width, double height, double inkWidth) {
  // The viewBox counts in thousandths of an em, so at font size 16 a point is 1000 / 16 = 62.5
  // units and a width of 10 becomes 625. The box runs from -height to 0, which puts it wholly
  // above the baseline. An ink width above the display width makes the rectangle stick out of the
  // viewBox on the right.
  const QString svg =
      QStringLiteral(
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 -%2 %1 %2"><rect x="0" y="-%2" width="%3" height="%2"/></svg>)")
          .arg(width * 1000 / 16)
          .arg(height * 1000 / 16)
          .arg(inkWidth * 1000 / 16);
  std::shared_ptr<MathDisplay> display = MathDisplay::make(svg, 16);
  // Where a label in a zero frame puts it: all ascent, no descent.
  display->setPosition(QPointF(0, -std::max(height, 8.0) / 2));
  return display;
}

}  // namespace

TEST(FormulaTypesetter, FreshRenderSizesTheImageToTheDisplayAndCentresIt) {
  auto typesetter = std::make_shared<FormulaTypesetter>();
  const std::optional<CacheEntry> entry = render(typesetter, "\\frac{a}{b}");
  ASSERT_TRUE(entry);
  // Typesetting the same source again gives the metrics that the entry must have been built from.
  const std::shared_ptr<MathDisplay> display =
      typesetter->typeset("\\frac{a}{b}", LatexRenderMode::display, Qt::black, 16);
  const double a = display->ascent(), d = display->descent();
  EXPECT_DOUBLE_EQ(entry->size.height(), a + d);
  // The width is rounded up to whole points while the height keeps its fraction.
  EXPECT_EQ(entry->size.width(), std::ceil(display->width()));
  EXPECT_DOUBLE_EQ(entry->baselineOffset, d);
  // The cost is the area truncated to whole points, times 16, and at least 1024: 10 by 20 points
  // cost 3200, while 5 by 5 would give 400 and so cost 1024.
  EXPECT_EQ(entry->cost, std::max<qint64>(1024, qint64(entry->size.width() * entry->size.height()) * 16));
  EXPECT_EQ(entry->lastUse, 0u);
  EXPECT_FALSE(entry->image->pixelSize());  // drawn on demand

  const QImage image = painted(*entry);
  const QRect ink = inkBounds(image);
  ASSERT_FALSE(ink.isNull());
  // Four pixels are two points here, since the picture is painted at twice its size.
  EXPECT_LE(ink.left(), 4);
  EXPECT_LT(ink.right(), image.width());
  // Centred vertically: as much room above the ink as below, within a pixel
  // or two of antialiasing.
  EXPECT_NEAR(ink.top(), image.height() - 1 - ink.bottom(), 2);

  const std::optional<CacheEntry> inline_ = render(typesetter, "\\frac{a}{b}", LatexRenderMode::inline_);
  ASSERT_TRUE(inline_);
  EXPECT_LT(inline_->size.height(), entry->size.height());
}

TEST(FormulaTypesetter, OneToThreeAsciiLettersArePadded) {
  auto typesetter = std::make_shared<FormulaTypesetter>();
  // The cases that get no padding each break one part of the rule: too many letters, a digit, a
  // subscript, a letter outside ASCII, and a space between letters.
  for (const auto& [latex, padded] : {std::pair{"x", true},
                                      {"xy", true},
                                      {"xyz", true},
                                      {"abcd", false},
                                      {"x1", false},
                                      {"x_1", false},
                                      {"\u00E9", false},
                                      {"a b", false}}) {
    const QString formula = QString::fromUtf8(latex);
    const std::optional<CacheEntry> entry = render(typesetter, formula);
    ASSERT_TRUE(entry) << latex;
    const auto display = typesetter->typeset(formula, LatexRenderMode::display, Qt::black, 16);
    // Padding goes into the height alone. The baseline offset checked next stays the bare descent,
    // so the half of the padding below the formula is not counted in it.
    EXPECT_DOUBLE_EQ(entry->size.height(), display->ascent() + display->descent() + (padded ? padding : 0)) << latex;
    EXPECT_DOUBLE_EQ(entry->baselineOffset, display->descent()) << latex;
  }
  // Half the padding lies above the formula and half below.
  const std::optional<CacheEntry> x = render(typesetter, "x");
  const QImage image = painted(*x);
  const QRect ink = inkBounds(image);
  EXPECT_NEAR(ink.top(), image.height() - 1 - ink.bottom(), 2);
}

TEST(FormulaTypesetter, FailuresGiveNoEntryAndAreTriedAgain) {
  auto typesetter = std::make_shared<FormulaTypesetter>();
  EXPECT_FALSE(render(typesetter, "\\foo"));
  // The count is taken after the first failure. One more layout for the same source shows that the
  // failure was not remembered.
  const int layouts = typesetter->label()->layoutCount();
  EXPECT_FALSE(render(typesetter, "\\foo"));
  EXPECT_EQ(typesetter->label()->layoutCount(), layouts + 1);
  // Empty boxes: no width, or no height.
  EXPECT_FALSE(render(typesetter, "{}"));
  EXPECT_FALSE(render(typesetter, "\\hspace{1em}"));
}

TEST(FormulaTypesetter, ASCIIFormulaReachesTheLibraryAsThePhysicsExpansionLeftIt) {
  auto typesetter = std::make_shared<FormulaTypesetter>();
  const QString formula = "\\dv{x}{t} + \\abs{y}";
  ASSERT_TRUE(render(typesetter, formula));
  EXPECT_EQ(typesetter->label()->latex(), PhysicsMacros::expand(formula));
  // Without this check the one above would also pass if the expansion left the formula as it was.
  EXPECT_NE(typesetter->label()->latex(), formula);
}

TEST(FormulaTypesetter, CharactersTheFontLacksBecomeGeneratedCommands) {
  auto typesetter = std::make_shared<FormulaTypesetter>();
  const std::optional<CacheEntry> entry = render(typesetter, QString::fromUtf16(u"x + \u4E2D\u6587"));
  ASSERT_TRUE(entry);
  // Six letters follow the fixed prefix, one per hexadecimal digit with a for 0 up to p for 15:
  // U+4E2D is 004E2D and gives aaeocn. The braces close off each command, as TeX would otherwise
  // read a letter right after it as part of its name.
  EXPECT_EQ(typesetter->label()->latex(), "x + {\\norvelCharaaeocn}{\\norvelCharaagfih}");
  const MathJaxSymbolTable& table = MathJaxSymbolTable::shared();
  // Rendering has registered both commands in the shared table, each as an ordinary atom whose
  // content is the character itself.
  EXPECT_EQ(table.symbol("norvelCharaaeocn"), (MathAtom{MathAtom::Kind::ordinary, QString::fromUtf16(u"\u4E2D")}));
  EXPECT_EQ(table.symbol("norvelCharaagfih"), (MathAtom{MathAtom::Kind::ordinary, QString::fromUtf16(u"\u6587")}));

  // The two characters stand in the right half of the picture, after "x +".
  const QImage image = painted(*entry);
  const QRect right = inkBounds(image, QRect(image.width() / 2, 0, image.width() / 2, image.height()));
  EXPECT_FALSE(right.isNull());
  // One dark pixel would satisfy the check before. Asking for more than a quarter of the picture's
  // width needs real glyphs there.
  EXPECT_GT(right.width(), image.width() / 4);
}

TEST(MissingGlyphs, ReplacesOnlyCharactersWithoutASymbol) {
  MathJaxSymbolTable& table = MathJaxSymbolTable::shared();
  // A letter the font has, line breaks, the wide and no-break spaces, and TeX syntax must come
  // back untouched.
  for (const char16_t* kept : {u"\u03B1 + x", u"a\r\nb", u"a\u3000b\u00A0c", u"x^2"}) {
    const QString text = QString::fromUtf16(kept);
    EXPECT_EQ(replacingMissingGlyphs(text, table), text);
  }
  // The line break pair between the two characters survives, and just the first character is
  // rewritten, since alpha has a symbol.
  EXPECT_EQ(replacingMissingGlyphs(QString::fromUtf16(u"\u4E2D\r\n\u03B1"), table),
            QString::fromUtf16(u"{\\norvelCharaaeocn}\r\n\u03B1"));
}

TEST(MissingGlyphs, WithoutASlashSymbolTheInputComesBackUnchanged) {
  // This table knows no symbol at all and records the names it is asked to register, so an
  // attempted registration shows up even when the returned text is unchanged.
  class NoSymbols : public MathSymbolTable {
   public:
    std::optional<MathAtom> symbol(const QString&) const override { return std::nullopt; }
    void registerSymbol(const QString& command, const MathAtom&) override { registered.append(command); }
    QStringList registered;
  } table;
  const QString text = QString::fromUtf16(u"x + \u4E2D");
  EXPECT_EQ(replacingMissingGlyphs(text, table), text);
  EXPECT_TRUE(table.registered.isEmpty());
}

TEST(MissingGlyphs, GeneratedNamesHaveSixLettersPerScalar) {
  // U+03B1 is 0003B1 in six digits: 3 is d, B is l and 1 is b, hence aaadlb. Letters are used
  // because a TeX command name cannot contain digits.
  EXPECT_EQ(generatedCommandName(QString::fromUtf16(u"\u03B1")), "norvelCharaaadlb");
  EXPECT_EQ(generatedCommandName(QString::fromUtf16(u"\u4E2D")), "norvelCharaaeocn");
  EXPECT_EQ(generatedCommandName(QString::fromUtf16(u"\U0010FFFF")), "norvelCharbapppp");
  // A character made of two scalars gets their letters one after the other: 000065 gives aaaagf
  // and 000301 gives aaadab. The fixed six letters per scalar keep the borders between them
  // unambiguous.
  const QString twoScalars = generatedCommandName(QString::fromUtf16(u"e\u0301"));
  EXPECT_EQ(twoScalars, "norvelCharaaaagfaaadab");
  EXPECT_EQ(twoScalars.size(), QString("norvelChar").size() + 12);
}

TEST(FormulaDrawing, ADrawingWithoutADisplayTypesetsOnceOnItsFirstDraw) {
  auto typesetter = std::make_shared<FormulaTypesetter>();
  auto drawing = std::make_shared<FormulaDrawing>("x^2", LatexRenderMode::inline_, 16.0, QColor(Qt::black), 20.0,
                                                  typesetter, nullptr);
  // The drawing gets no display, so wrapping it in a picture leaves the typesetting to the draw
  // below.
  const platform::PictureRef image = FormulaDrawing::image(drawing, QSizeF(30, 20));
  QImage canvas(60, 40, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    // The painter has its own scope because it must end before the canvas is read and before
    // another painter starts on the same image.
    QPainter painter(&canvas);
    image->draw(painter, QRectF(0, 0, 60, 40));
  }
  ASSERT_TRUE(drawing->display());
  ASSERT_TRUE(typesetter->label());
  // The count after the first draw is the reference. The second draw must reuse the display kept
  // by the drawing and leave the count alone.
  const int layouts = typesetter->label()->layoutCount();
  EXPECT_FALSE(inkBounds(canvas).isNull());
  {
    QPainter painter(&canvas);
    EXPECT_TRUE(drawing->drawInCurrentContext(painter));
  }
  EXPECT_EQ(typesetter->label()->layoutCount(), layouts);

  auto failing = std::make_shared<FormulaDrawing>("\\foo", LatexRenderMode::inline_, 16.0, QColor(Qt::black), 20.0,
                                                  typesetter, nullptr);
  QPainter painter(&canvas);
  EXPECT_FALSE(failing->draw(painter));
  // A painter that was never begun on a device is inactive. The draw must report false even though
  // this drawing already has its display.
  QPainter inactive;
  EXPECT_FALSE(drawing->drawInCurrentContext(inactive));
}

TEST(FormulaDrawing, OffTheMainThreadNothingIsDrawn) {
  auto typesetter = std::make_shared<FormulaTypesetter>();
  auto drawing = std::make_shared<FormulaDrawing>("x^2", LatexRenderMode::inline_, 16.0, QColor(Qt::black), 20.0,
                                                  typesetter, nullptr);
  QImage canvas(60, 40, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  // Both results start with the opposite of what is expected, so the checks pass only if the
  // worker has really overwritten them.
  bool drawn = true;
  std::optional<double> ink = 1;
  std::thread worker([&] {
    QPainter painter(&canvas);
    drawn = drawing->draw(painter);
    ink = drawing->measureInkWidth(30);
  });
  // The join orders the worker's writes before the reads below, so the plain variables need no
  // lock.
  worker.join();
  EXPECT_FALSE(drawn);
  EXPECT_FALSE(ink);
  // The drawing gave up before typesetting, as no display was stored either.
  EXPECT_FALSE(drawing->display());
  EXPECT_TRUE(inkBounds(canvas).isNull());
}

TEST(FormulaDrawing, InkMeasurementFindsGlyphsPastTheDisplayWidth) {
  auto typesetter = std::make_shared<FormulaTypesetter>();
  // The display is passed in ready-made, so its rectangle is measured and not the formula "x". The
  // usual canvas of 26 is the display width of 10 plus 16.
  const auto measure = [&](double width, double inkWidth, double canvasWidth) {
    FormulaDrawing drawing("x", LatexRenderMode::inline_, 16, Qt::black, 10, typesetter,
                           testDisplay(width, 10, inkWidth));
    return drawing.measureInkWidth(canvasWidth);
  };
  EXPECT_EQ(measure(10, 10, 26), 10);
  // A half point must survive, so the measurement has to be finer than whole points.
  EXPECT_EQ(measure(10, 12.5, 26), 12.5);
  EXPECT_EQ(measure(10, 40, 26), 26);  // bounded by the canvas
  // A rectangle without width leaves no ink, and a canvas without width has no room for any. Both
  // give no value instead of 0.
  EXPECT_FALSE(measure(10, 0, 26));
  EXPECT_FALSE(measure(10, 10, 0));

  // Real formulas: ink within the width gives the width rounded up; ink past
  // it (negative space at the end) widens the image, up to the probe width.
  enum class Ink { within, past, pastTheProbe };
  // Each \! takes back 3/18 em, so four take back about 10.7 points at size 16, less than the 16
  // the probe adds. The kern of -5em takes back 80 points, so the ink runs past the probe and is
  // cut there.
  for (const auto& [latex, ink] : {std::pair{"x+y", Ink::within},
                                   {"\\int_0^1 f", Ink::within},
                                   {"xx\\!\\!\\!\\!", Ink::past},
                                   {"MMMMMM\\kern-5em", Ink::pastTheProbe}}) {
    const std::optional<CacheEntry> entry = render(typesetter, latex);
    ASSERT_TRUE(entry) << latex;
    const auto display = typesetter->typeset(latex, LatexRenderMode::display, Qt::black, 16);
    const double base = std::ceil(display->width());
    const double probe = base + 16;
    switch (ink) {
      case Ink::within:
        EXPECT_EQ(entry->size.width(), base) << latex;
        break;
      case Ink::past:
        EXPECT_GT(entry->size.width(), base) << latex;
        EXPECT_LT(entry->size.width(), probe) << latex;
        break;
      case Ink::pastTheProbe:
        EXPECT_EQ(entry->size.width(), probe) << latex;
        break;
    }
  }
}

TEST(CacheEntry, MemoryCostCountsBitmapPixelsOrDrawnPoints) {
  QImage bitmap(40, 30, QImage::Format_ARGB32);
  // A bitmap costs four bytes a pixel, here 4800. The 10 by 10 one would cost 400 and is raised to
  // the minimum of 1024.
  EXPECT_EQ(memoryCost(*platform::Picture::fromImage(bitmap)), 40 * 30 * 4);
  EXPECT_EQ(memoryCost(*platform::Picture::fromImage(QImage(10, 10, QImage::Format_ARGB32))), 1024);
  // The area is truncated before it is multiplied: 210.125 becomes 210 and costs 3360, not 3362.
  EXPECT_EQ(memoryCost(*platform::Picture::fromDrawing(QSizeF(20.5, 10.25), {})), qint64(20.5 * 10.25) * 16);
  EXPECT_EQ(memoryCost(*platform::Picture::fromDrawing(QSizeF(2, 3), {})), 1024);
}

TEST(FormulaTypesetter, TypesettersOnSeveralThreadsShareTheLibrarySafely) {
  const QStringList formulas = {"\\frac{a}{b}", QString::fromUtf16(u"x + \u4E2D"), "\\sqrt{x^2+1}",
                                QString::fromUtf16(u"\u0416 = \u05D0"), "\\sum_{k=0}^n k"};
  const auto widths = [&](FormulaTypesetter& typesetter) {
    QList<double> result;
    for (const QString& formula : formulas) {
      const auto display = typesetter.typeset(formula, LatexRenderMode::display, Qt::black, 16);
      // A failed formula is recorded as -1 to keep the list aligned with the formulas.
      result.append(display ? display->width() : -1);
    }
    return result;
  };
  FormulaTypesetter reference;
  const QList<double> expected = widths(reference);
  // If a formula failed here, failing alike on a thread would compare equal and the test would
  // prove nothing.
  ASSERT_FALSE(expected.contains(-1));

  std::vector<std::thread> threads;
  // The list has its full size before the threads start, so each thread writes its own element and
  // nothing is moved meanwhile.
  std::vector<QList<double>> results(4);
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      FormulaTypesetter typesetter;
      for (int round = 0; round < 5; ++round) {
        // Leaving early keeps this thread's result empty, which the comparison after the joins
        // reports as a failure.
        if (widths(typesetter) != expected) return;
      }
      results[t] = expected;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const QList<double>& result : results) EXPECT_EQ(result, expected);
}

}  // namespace nv
