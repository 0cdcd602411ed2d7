// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThread>

#include "Platform/layout/TextMeasure.h"
#include "tests/support/LayoutTestSupport.h"

using namespace nv::platform;
using namespace nv::platform::test;

namespace {

// Checks that text measuring, layout fragments and drawing agree on one styled sample, and that
// layout gives the same heights on a worker thread as on the main one. The sample mixes wrapping,
// a larger font, a blank line and paragraph styles. Its fragment heights come from a private
// storage and manager, so each call is independent of the others and can run on either thread.
AttributedString sample() {
  ParagraphStyle style;
  style.paragraphSpacing = 4;
  style.lineHeightMultiple = 1.2;
  AttributedString text(QStringLiteral("A paragraph long enough to wrap over a few lines at this width.\n"
                                       "Second one.\n\nFourth, after a blank line.\n"),
                        withStyle(body(), style));
  text.addAttribute(AttrKey::font, sans(22), Range(0, 11));
  return text;
}

std::vector<qreal> heights(const AttributedString& text) {
  TextStorage storage(text);
  LayoutManager manager;
  manager.textContainer().setSize(QSizeF(250, TextContainer::unlimited));
  // The storage is declared before the manager, so it is still alive when the manager is destroyed
  // on return.
  manager.setTextStorage(&storage);
  std::vector<qreal> out;
  manager.enumerateFragments(0, LayoutManager::EnumerationOption::ensuresLayout, [&](LayoutFragment& f) {
    out.push_back(f.layoutFragmentFrame().height());
    return true;
  });
  return out;
}

}  // namespace

TEST(TextMeasure, WorkerLayoutMatchesTheMainThread) {
  const AttributedString text = sample();
  const std::vector<qreal> main = heights(text);
  std::vector<qreal> worker;
  // The lambda owns its copy of the text but writes the result through a reference. That result
  // may be read only after wait() returns, which is also when the thread object can be deleted.
  QThread* thread = QThread::create([copy = AttributedString(text), &worker] { worker = heights(copy); });
  thread->start();
  thread->wait();
  delete thread;
  // The four newlines end four paragraphs, the blank one included. Nothing follows the last
  // newline, and it adds no fifth fragment.
  ASSERT_EQ(main.size(), 4u);
  EXPECT_EQ(worker, main);
}

TEST(TextMeasure, WidthsIncludeKernsAndInkSkipsHiddenRuns) {
  const QFontMetricsF fm(sans());
  AttributedString text(QStringLiteral("ab**cd"), body());
  text.addAttribute(AttrKey::zeroAdvance, true, Range(2, 2));
  // The kern sits on the last character, so the expected extra 10 shows that trailing kern counts
  // in the width. The two asterisks, marked zero-advance, add nothing.
  text.addAttribute(AttrKey::kern, 10.0, Range(5, 1));
  EXPECT_NEAR(textmeasure::typographicWidth(text, Range(0, 6)), fm.horizontalAdvance(QStringLiteral("abcd")) + 10,
              0.01);
  EXPECT_NEAR(textmeasure::size(text).height(), fm.ascent() + fm.descent(), 1e-9);
  // Ink of "ab" then of the whole: hidden and clear runs add none.
  AttributedString inked(QStringLiteral("ab  cd"), body());
  inked.addAttribute(AttrKey::foregroundColor, QVariant::fromValue(Color::clear()), Range(4, 2));
  const QRectF ab = textmeasure::inkBounds(inked, Range(0, 2));
  const QRectF all = textmeasure::inkBounds(inked, Range(0, 6));
  EXPECT_GT(ab.width(), 0);
  EXPECT_LT(ab.top(), 0);  // above the baseline
  EXPECT_EQ(all, ab);
  EXPECT_TRUE(textmeasure::inkBounds(inked, Range(4, 2)).isEmpty());
}

TEST(TextMeasure, BoundingRectAndDrawShareTheTypesetter) {
  const AttributedString text = sample();
  const std::vector<qreal> h = heights(text);
  const QRectF box = textmeasure::boundingRect(text, 250);
  EXPECT_NEAR(box.height(), h[0] + h[1] + h[2] + h[3], 1e-9);
  EXPECT_LE(box.width(), 250);
  QImage image(260, int(box.height()) + 10, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image's pixels are read.
    QPainter painter(&image);
    textmeasure::draw(painter, text, QRectF(5, 5, 250, box.height()));
  }
  int inkRows = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 100) {
        // Counts rows rather than pixels: the first dark pixel ends the scan of its row.
        ++inkRows;
        break;
      }
  EXPECT_GT(inkRows, 30);
}
