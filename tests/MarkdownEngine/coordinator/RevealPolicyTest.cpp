// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's reveal policy in a shown editor: one reveal swallowed after
// suppressAutoRevealOnce, 24 pt margins at the visible band's edges,
// centring in typewriter mode, and an editor that fits its content
// scrolling the scroll area around it.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

QString revealPolicyText() {
  QString text;
  for (int line = 0; line < 200; ++line) text += QStringLiteral("line %1\n").arg(line);
  return text;
}

class RevealPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.make();
    ASSERT_TRUE(host.show(QSize(600, 300)));
    host.coordinator->restyleDocument({Range(0, view().string().size())}, std::nullopt);
    testwait::turn();
  }
  NativeTextView& view() const { return host.view(); }
  void configure(bool typewriter) {
    MarkdownEditorConfiguration config = view().configuration();
    config.readingWidth = 500;
    config.typewriterMode = typewriter;
    view().setConfiguration(config);
  }
  qsizetype lineStart(int line) const { return revealPolicyText().indexOf(QStringLiteral("line %1\n").arg(line)); }
  // The line's rectangle in the scroll view's document.
  QRectF lineRect(qsizetype location) {
    QRectF rect;
    view().layoutManager().enumerateSegments(Range(location, 0), platform::LayoutManager::SegmentType::standard, {},
                                             [&](Range, QRectF frame, qreal) {
                                               rect = frame;
                                               return false;
                                             });
    return rect.translated(0, view().frame().y());
  }
  qreal bandTop() const { return host.scroll->clipBounds().top() + host.scroll->contentInsets().top; }
  qreal scrollY() const { return host.scroll->clipOrigin().y(); }

  test::WrapperHost host{revealPolicyText()};
};

TEST_F(RevealPolicyTest, MarginsAtTheBandsEdgesAndOneSwallowedReveal) {
  configure(false);
  const qsizetype far = lineStart(120);
  host.scroll->scrollToPoint(QPointF(0, 0));
  view().suppressAutoRevealOnce = true;
  view().scrollRangeToVisible(Range(far, 0));
  EXPECT_EQ(scrollY(), 0);
  EXPECT_FALSE(view().suppressAutoRevealOnce);

  view().scrollRangeToVisible(Range(far, 0));
  EXPECT_NEAR(lineRect(far).bottom(), host.scroll->clipBounds().bottom() - 24, 0.5);

  // Already inside the band: nothing moves.
  const qreal y = scrollY();
  view().scrollRangeToVisible(Range(lineStart(118), 0));
  EXPECT_EQ(scrollY(), y);

  const qsizetype above = lineStart(60);
  view().scrollRangeToVisible(Range(above, 0));
  EXPECT_NEAR(lineRect(above).top(), bandTop() + 24, 0.5);

  // A centred reveal leaves the flag to the next automatic one.
  view().suppressAutoRevealOnce = true;
  view().setSelectedRange(Range(lineStart(100), 0));
  view().centerSelectionInVisibleArea();
  EXPECT_TRUE(view().suppressAutoRevealOnce);
  const QRectF clip = host.scroll->clipBounds();
  EXPECT_NEAR(lineRect(lineStart(100)).center().y(), bandTop() + (clip.bottom() - bandTop()) / 2, 1);
}

TEST_F(RevealPolicyTest, TypewriterModeCentresEveryCaretReveal) {
  configure(true);
  const auto middle = [&] { return bandTop() + (host.scroll->clipBounds().bottom() - bandTop()) / 2; };
  for (const int line : {150, 40, 41}) {
    const qsizetype caret = lineStart(line);
    view().scrollRangeToVisible(Range(caret, 0));
    EXPECT_NEAR(lineRect(caret).center().y(), middle(), 1) << line;
  }
  // Within a point of the middle already: no scroll.
  const qreal y = scrollY();
  view().scrollRangeToVisible(Range(lineStart(41) + 2, 0));
  EXPECT_EQ(scrollY(), y);
  // The very end reveals the last line, as far as the scroll reaches.
  const qsizetype end = view().string().size();
  view().scrollRangeToVisible(Range(end, 0));
  EXPECT_GE(lineRect(end - 1).top(), bandTop());
  EXPECT_LE(lineRect(end - 1).bottom(), host.scroll->clipBounds().bottom());
}

TEST_F(RevealPolicyTest, AnEditorThatFitsItsContentScrollsTheOuterArea) {
  MarkdownEditorConfiguration config = view().configuration();
  config.heightBehavior = MarkdownEditorConfiguration::HeightBehavior::fitsContent;
  view().setConfiguration(config);
  QScrollArea outer;
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  // Taller than the text: the editor itself has nothing to scroll.
  host.scroll->setFixedHeight(20000);
  layout->addWidget(host.scroll);
  outer.setWidget(page);
  outer.setWidgetResizable(true);
  outer.resize(600, 300);
  outer.show();
  testwait::turn();
  ASSERT_EQ(outer.verticalScrollBar()->value(), 0);
  const qreal ownY = scrollY();
  view().scrollRangeToVisible(Range(lineStart(150), 0));
  EXPECT_GT(outer.verticalScrollBar()->value(), 0);
  EXPECT_EQ(scrollY(), ownY);
}

}  // namespace
}  // namespace nv
