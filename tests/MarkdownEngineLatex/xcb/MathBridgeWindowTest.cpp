// SPDX-License-Identifier: GPL-3.0-or-later
// Formulas from the LaTeX renderer in a real window: the left column typeset
// by one renderer, the right column laid out by a second renderer from the
// first one's disk records and typeset only when painted. A key switches the
// appearance to dark and renders both columns again.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "MarkdownEngineLatex/FormulaTypesetter.h"
#include "MarkdownEngineLatex/MathTypesetterBridge.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using platform::AppearanceSetting;
using platform::EffectiveAppearance;

// Compares formulas typeset directly with the same formulas restored from disk records. The sheet
// renders this list through one bridge, waits until its records are written, then renders it
// through a second bridge on the same directory, which yields sizes without typesetting. Painting
// the second column makes its images typeset, and the test follows this through the typeset
// counter and by comparing the ink in both halves. The appearance setting is shared by the whole
// process, so it is set before anything is rendered and put back at the end.
const std::pair<const char*, LatexRenderMode> formulas[] = {
    {"x^2 + y^2 = r^2", LatexRenderMode::inline_},
    {"\\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}", LatexRenderMode::display},
    {"\\sum_{n=1}^{\\infty} \\frac{1}{n^2} = \\frac{\\pi^2}{6}", LatexRenderMode::display},
    {"\\ce{2H2 + O2 -> 2H2O}", LatexRenderMode::inline_},
};

class TwoColumnSheet : public QWidget {
 public:
  // Both bridges get the same directory, which is how the second finds the first one's records.
  // The lambdas hold their own copy of the path.
  explicit TwoColumnSheet(const QString& caches)
      : fresh(1.0, [caches] { return std::optional<QString>(caches); }),
        stored(1.0, [caches] { return std::optional<QString>(caches); }) {
    setFocusPolicy(Qt::StrongFocus);
    // Rendering here gives both columns their results before the first paint, so the test can
    // check that layout alone typesets nothing in the second bridge.
    render();
  }

  bool dark = false;
  MathTypesetterBridge fresh;
  MathTypesetterBridge stored;
  // Both lists follow the order of `formulas`, so equal indexes mean the same formula.
  QList<std::optional<LatexRenderResult>> left, right;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_D) return QWidget::keyPressEvent(event);
    dark = !dark;
    // The setting must change before render(), which passes no colour of its own.
    EffectiveAppearance::instance().setSetting(dark ? AppearanceSetting::dark : AppearanceSetting::light);
    render();
    update();
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), dark ? QColor(30, 30, 30) : Qt::white);
    painter.fillRect(QRectF(width() / 2.0, 0, 1, height()), Qt::gray);
    for (const auto& [column, x] : {std::pair{&left, 20.0}, std::pair{&right, width() / 2.0 + 20}}) {
      double y = 60;
      for (const std::optional<LatexRenderResult>& result : *column) {
        // A missing result takes no room, so the formulas below it move up in that column only.
        if (!result) continue;
        // A rule on the baseline, beside the formula.
        painter.fillRect(QRectF(x - 15, y, 10, 1), Qt::red);
        // baselineOffset counts up from the image's bottom edge. With y = 60, height 30 and offset
        // 10, the top is 60 - (30 - 10) = 40 and the bottom 70, so the baseline falls on 60.
        const QRectF target(x, y - (result->size.height() - result->baselineOffset), result->size.width(),
                            result->size.height());
        result->image->draw(painter, target);
        y += result->size.height() + 30;
      }
    }
  }

 private:
  void render() {
    const MarkdownEditorTheme theme = MarkdownEditorTheme::defaults();
    left.clear();
    right.clear();
    for (const auto& [latex, mode] : formulas) left.append(fresh.render(QString::fromUtf8(latex), mode, 18, theme));
    // Without this wait the second bridge could look before the records are on disk and would have
    // to typeset the formulas itself.
    fresh.waitForDiskQueue();
    for (const auto& [latex, mode] : formulas) right.append(stored.render(QString::fromUtf8(latex), mode, 18, theme));
  }
};

// Pixels of one half of the window that differ from its background.
int inkIn(QWidget& widget, QColor background, bool rightHalf) {
  const QImage image = widget.grab().toImage();
  // Five pixels are left out at both ends of each half. In an image 640 wide the left half covers
  // x 5 to 314 and the right half 325 to 634, so the dividing line at 320 is never counted.
  const int from = rightHalf ? image.width() / 2 + 5 : 5;
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = from; x < from + image.width() / 2 - 10; ++x) {
      // The comparison adds 1 or 0. The threshold of 80 drops faint edge pixels; a red baseline
      // mark has grey value 87, so it counts on white (168 away) but not on the dark background of
      // 30 (57 away).
      ink += std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 80;
    }
  }
  return ink;
}

TEST(MathBridgeWindow, FormulasLaidOutFromDiskRecordsTypesetWhenPaintedAndMatchTheFreshOnes) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  QTemporaryDir caches;
  ASSERT_TRUE(caches.isValid());
  EffectiveAppearance::instance().setSetting(AppearanceSetting::light);
  {
    TwoColumnSheet sheet(caches.path());
    const int count = int(std::size(formulas));
    // The second column already has its results, yet nothing was typeset for it.
    EXPECT_EQ(sheet.stored.typesetter()->typesetCount(), 0);
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(sheet.left[i] && sheet.right[i]) << i;
      EXPECT_EQ(sheet.right[i]->size, sheet.left[i]->size);
    }
    sheet.resize(640, 440);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    testshot::save(sheet, "math-bridge-light.png");
    // The screenshot painted the sheet, and each stored formula was typeset exactly once for it.
    EXPECT_EQ(sheet.stored.typesetter()->typesetCount(), count);
    const int leftInk = inkIn(sheet, Qt::white, false);
    EXPECT_GT(leftInk, 500);
    // Exact equality is possible because both columns start 15 pixels into their counted span, at
    // x 20 and 340.
    EXPECT_EQ(inkIn(sheet, Qt::white, true), leftInk);

    QTest::keyClick(sheet.windowHandle(), Qt::Key_D);
    ASSERT_TRUE(sheet.dark);
    testshot::save(sheet, "math-bridge-dark.png");
    // The dark colours need one more typesetting per formula. The total also shows that the
    // repeated light grabs before the key press added none.
    EXPECT_EQ(sheet.stored.typesetter()->typesetCount(), 2 * count);
    const int leftDarkInk = inkIn(sheet, QColor(30, 30, 30), false);
    EXPECT_GT(leftDarkInk, 500);
    EXPECT_EQ(inkIn(sheet, QColor(30, 30, 30), true), leftDarkInk);
  }
  // Put back once the sheet is gone, so that later tests don't inherit a forced appearance.
  EffectiveAppearance::instance().setSetting(AppearanceSetting::system);
}

}  // namespace
}  // namespace nv
