// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/SettingsPathLabel.h"

#include <QFontMetrics>
#include <QPainter>

namespace nv {

// Draws one line of text, shortened in the middle to the widget's current width. The shortened
// form is never stored but worked out from text_ when asked for, so a resize needs no extra step.
SettingsPathLabel::SettingsPathLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setAccessibleName(text);
}

void SettingsPathLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text);
  // The size hint follows the text's width, so the layout has to ask for it again.
  updateGeometry();
  update();
}

QString SettingsPathLabel::shownText() const { return fontMetrics().elidedText(text_, Qt::ElideMiddle, width()); }

QSize SettingsPathLabel::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  return {metrics.horizontalAdvance(text_), metrics.height()};
}

QSize SettingsPathLabel::minimumSizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  // Four ellipses wide, so a layout may squeeze the label far below its text.
  return {metrics.horizontalAdvance(QStringLiteral("…")) * 4, metrics.height()};
}

void SettingsPathLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}

}  // namespace nv
