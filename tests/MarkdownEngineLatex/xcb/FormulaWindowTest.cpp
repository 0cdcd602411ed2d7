// SPDX-License-Identifier: GPL-3.0-or-later
// Typeset formulas drawn by their on-demand images in a widget on a real X
// server, in text and display style; a key switches them to light text on a
// dark background, as a dark appearance renders them again.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngineLatex/CacheEntry.h"
#include "MarkdownEngineLatex/FormulaTypesetter.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

// Formulas in rows, each image's baseline on the row's baseline.
class FormulaSheet : public QWidget {
 public:
  FormulaSheet() {
    setFocusPolicy(Qt::StrongFocus);
    render();
  }
  bool dark = false;
  QList<std::optional<CacheEntry>> entries;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_D) return QWidget::keyPressEvent(event);
    dark = !dark;
    render();
    update();
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), dark ? QColor(30, 30, 30) : Qt::white);
    double y = 50;
    for (const std::optional<CacheEntry>& entry : entries) {
      if (!entry) continue;
      // A rule on the baseline, beside the formula.
      painter.fillRect(QRectF(5, y, 10, 1), Qt::red);
      const QRectF target(20, y - (entry->size.height() - entry->baselineOffset), entry->size.width(),
                          entry->size.height());
      entry->image->draw(painter, target);
      y += entry->size.height() + 20;
    }
  }

 private:
  void render() {
    entries.clear();
    const QColor colour = dark ? QColor(235, 235, 235) : Qt::black;
    for (const auto& [latex, mode] :
         {std::pair{"x^2 + y^2 = r^2", LatexRenderMode::inline_},
          {"\\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}", LatexRenderMode::display},
          {"\\sum_{n=1}^{\\infty} \\frac{1}{n^2} = \\frac{\\pi^2}{6}", LatexRenderMode::display},
          {"\\int_0^1 f(x)\\,dx", LatexRenderMode::inline_},
          {"\\ce{2H2 + O2 -> 2H2O}", LatexRenderMode::display},
          {"\\alpha + \u4E2D", LatexRenderMode::inline_}}) {
      entries.append(renderFresh(typesetter_, QString::fromUtf8(latex), mode, colour, 18, 2));
    }
  }

  std::shared_ptr<FormulaTypesetter> typesetter_ = std::make_shared<FormulaTypesetter>();
};

// Pixels of the window that differ from its background.
int inkIn(QWidget& widget, QColor background) {
  const QImage image = widget.grab().toImage();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 30; x < image.width(); ++x) ink += std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 80;
  }
  return ink;
}

TEST(FormulaWindow, FormulasDrawInARealWindowAndFollowTheTextColour) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  FormulaSheet sheet;
  sheet.resize(420, 520);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  sheet.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
  for (const std::optional<CacheEntry>& entry : sheet.entries) EXPECT_TRUE(entry);
  testshot::save(sheet, "formulas-light.png");
  EXPECT_GT(inkIn(sheet, Qt::white), 500);

  QTest::keyClick(sheet.windowHandle(), Qt::Key_D);
  ASSERT_TRUE(sheet.dark);
  testshot::save(sheet, "formulas-dark.png");
  EXPECT_GT(inkIn(sheet, QColor(30, 30, 30)), 500);
}

}  // namespace
}  // namespace nv
