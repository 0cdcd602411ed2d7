// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/WorkspaceBanner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

#include "App/chrome/SymbolPixmap.h"
#include "App/shell/WindowStyleSource.h"

namespace nv {

namespace {

// Lays out and paints a one-row banner whose height follows its wrapped message. The constructor
// builds the row and its size policies; minimumSizeHint() then asks the row how tall it is at the
// present width, and resizeEvent() has the hint read again when that width changes. Until
// applyStyle() has supplied a style, the background stays unpainted and the symbol takes the
// palette's text colour.
constexpr double bannerFontPoints = 12;

}  // namespace

WorkspaceBanner::WorkspaceBanner(const QString& symbol, const QString& buttonTitle, std::function<void()> action,
                                 QWidget* parent)
    : QWidget(parent),
      symbol_(symbol),
      icon_(new QLabel(this)),
      label_(new QLabel(this)),
      button_(new QPushButton(buttonTitle, this)),
      row_(new QHBoxLayout(this)) {
  QFont callout = QApplication::font();
  callout.setPointSizeF(bannerFontPoints);
  setFont(callout);
  row_->setContentsMargins(14, 6, 14, 6);
  row_->addWidget(icon_, 0, Qt::AlignVCenter);
  // Plain text shows a message containing markup characters literally, for example a file name
  // with angle brackets.
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  // The buttons keep their width at any width of the window: the message
  // takes what is left, in as many lines as it needs.
  QSizePolicy message(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // This policy replaces the label's own, so the flag has to be set here: the row's
  // heightForWidth(), on which minimumSizeHint() relies, takes it from its items.
  message.setHeightForWidth(true);
  label_->setSizePolicy(message);
  row_->addWidget(label_, 1, Qt::AlignVCenter);
  row_->addWidget(button_, 0, Qt::AlignVCenter);
  connect(button_, &QPushButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
  QSizePolicy banner(QSizePolicy::Preferred, QSizePolicy::Minimum);
  banner.setHeightForWidth(true);
  setSizePolicy(banner);
  drawSymbol();
}

// The banner is the parent of the new button and so deletes it; the caller only borrows the
// pointer.
QPushButton* WorkspaceBanner::addButton(const QString& title, std::function<void()> action) {
  auto* button = new QPushButton(title, this);
  row_->addWidget(button, 0, Qt::AlignVCenter);
  connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
  return button;
}

QString WorkspaceBanner::text() const { return label_->text(); }

void WorkspaceBanner::setText(const QString& text) {
  label_->setText(text);
  label_->setAccessibleName(text);
}

void WorkspaceBanner::applyStyle(const WindowStyle& style) {
  style_ = style;
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, WindowStyleSource::resolved(style.text, this));
  setPalette(colours);
  // The tint is baked into the pixmap, so a new palette alone would leave the symbol in its old
  // colour.
  drawSymbol();
  update();
}

void WorkspaceBanner::drawSymbol() {
  const QColor tint = style_ ? WindowStyleSource::resolved(style_->text, this) : palette().color(QPalette::WindowText);
  // The symbol as tall as the text's capitals and descenders.
  const int points = qMax(12, fontMetrics().height());
  icon_->setPixmap(symbolPixmap(symbol_, tint, points, devicePixelRatioF()));
}

QSize WorkspaceBanner::minimumSizeHint() const {
  const QSize least = row_->minimumSize();
  // Before its first layout the banner has no width of its own yet: one line.
  if (width() <= least.width()) return least;
  // If the row's least height is 30 and it needs 62 at the present width, the hint is 62.
  return QSize(least.width(), std::max(least.height(), row_->heightForWidth(width())));
}

QSize WorkspaceBanner::sizeHint() const { return QSize(row_->sizeHint().width(), minimumSizeHint().height()); }

void WorkspaceBanner::resizeEvent(QResizeEvent* event) {
  // Only the width is compared: a change of height, which the new hint itself can cause, does not
  // ask for another layout.
  QWidget::resizeEvent(event);
  // Another width wraps the message into another number of lines.
  if (event->oldSize().width() != event->size().width()) updateGeometry();
}

void WorkspaceBanner::paintEvent(QPaintEvent* /*event*/) {
  if (!style_) return;
  QPainter painter(this);
  painter.fillRect(rect(), WindowStyleSource::resolved(style_->control, this));
  // Drawn after the background, which would otherwise cover it.
  painter.fillRect(QRectF(0, height() - 1, width(), 1), WindowStyleSource::resolved(style_->line, this));
}

}  // namespace nv
