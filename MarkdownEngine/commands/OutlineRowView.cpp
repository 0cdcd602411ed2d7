// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/OutlineRowView.h"

#include <QPainter>

#include "MarkdownEngine/commands/OutlineCell.h"
#include "MarkdownEngine/commands/OutlineClickFeedback.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/view/ReduceMotion.h"

namespace nv {

namespace {

// The flash shows this long before fading, or before going when motion is reduced.
constexpr double outlineFlashHold = 0.1;
// Equals the hold plus the fade of the animated flash (0.1 + 0.14), so both kinds last equally
// long.
constexpr double outlineFlashReducedHold = 0.24;
constexpr double outlineFlashFade = 0.14;

}  // namespace

// Moves over the row pass up to the list, which tracks the hovered row.
OutlineRowView::OutlineRowView(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void OutlineRowView::setHovered(bool hovered) {
  if (isHovered_ == hovered) return;
  isHovered_ = hovered;
  update();
}

void OutlineRowView::setStyle(const std::optional<MarkdownOutlineStyle>& style) {
  if (style_ == style) return;
  style_ = style;
  update();
}

platform::Color OutlineRowView::hoverColor() const {
  if (style_) return style_->selection.withAlphaComponent(0.5);
  return platform::Color::system(platform::SystemColor::labelColor).withAlphaComponent(0.05);
}

void OutlineRowView::setCell(OutlineCell* cell) {
  cell_ = cell;
  if (!cell) return;
  // The row becomes the cell's parent and so deletes it with itself. Changing the parent hides a
  // widget, hence the show() after it.
  cell->setParent(this);
  cell->setGeometry(rect());
  cell->show();
}

QRectF OutlineRowView::backgroundRect() const {
  // A row of 200 × 26 gives a fill of 184 × 24 starting at (8, 1).
  return QRectF(rect()).adjusted(backgroundInsetX, backgroundInsetY, -backgroundInsetX, -backgroundInsetY);
}

OutlineClickFeedback* OutlineRowView::clickFeedback() const { return clickFeedback_; }

void OutlineRowView::removeClickFeedback() {
  if (!clickFeedback_) return;
  OutlineClickFeedback* feedback = clickFeedback_;
  // Cleared before the flash goes, so a wait or fade still pending for it no longer matches and
  // does nothing.
  clickFeedback_ = nullptr;
  feedback->hide();
  // This can run inside the flash's own fade callback, so deletion waits for the event loop
  // instead of destroying an object still in use.
  feedback->deleteLater();
}

void OutlineRowView::showClickFeedback() {
  removeClickFeedback();
  const platform::Color color =
      style_ ? style_->selection : platform::Color::system(platform::SystemColor::labelColor).withAlphaComponent(0.16);
  auto* feedback = new OutlineClickFeedback(color, outlineHighlightRadius(style_), this);
  feedback->setGeometry(backgroundRect().toRect());
  feedback->show();
  // Puts the flash beneath the cell, so the title stays on top; as a child it still paints over
  // the row's hover background.
  feedback->lower();
  clickFeedback_ = feedback;

  const bool reduce = platform::motion::shouldReduceMotion();
  platform::Scheduler::instance().performAfter(
      feedback, flashHoldKey(), reduce ? outlineFlashReducedHold : outlineFlashHold, platform::RunMode::common,
      [row = QPointer<OutlineRowView>(this), weak = QPointer<OutlineClickFeedback>(feedback), reduce] {
        // By the end of the wait the row or the flash may be gone, or a later click may have put a
        // new flash in its place. The comparison keeps an old wait from fading or removing the
        // newer flash.
        if (!row || !weak || row->clickFeedback_ != weak) return;
        if (reduce) {
          row->removeClickFeedback();
          return;
        }
        // The same check is made again when the fade ends, as the flash can be replaced during the
        // fade too.
        weak->startFade(outlineFlashFade, [row, weak] {
          if (row && weak && row->clickFeedback_ == weak) row->removeClickFeedback();
        });
      });
}

void OutlineRowView::paintEvent(QPaintEvent*) {
  if (!isHovered_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(hoverColor().resolved(platform::EffectiveAppearance::instance().of(this)));
  const qreal radius = outlineHighlightRadius(style_);
  painter.drawRoundedRect(backgroundRect(), radius, radius);
}

void OutlineRowView::resizeEvent(QResizeEvent*) {
  if (cell_) cell_->setGeometry(rect());
  // A flash in progress follows the row's new size, matching the hover background.
  if (clickFeedback_) clickFeedback_->setGeometry(backgroundRect().toRect());
}

}  // namespace nv
