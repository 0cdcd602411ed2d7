// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/OutlineDisclosureButton.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

// Draws a small chevron in the tint colour and forwards the button's clicks to a replaceable
// callback. The collapsed state picks both the chevron's direction and the name shown to the user,
// so both change through setCollapsed. A click does not change the state here; the owner sets it.
OutlineDisclosureButton::OutlineDisclosureButton(QWidget* parent)
    : QAbstractButton(parent), tint_(platform::Color::system(platform::SystemColor::secondaryLabelColor)) {
  // The list keeps the keyboard focus when a chevron is clicked.
  setFocusPolicy(Qt::NoFocus);
  // Moves pass up to the list's hover tracking.
  setMouseTracking(true);
  // action is read at click time, so it may be set or replaced after construction.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (action) action();
  });
}

void OutlineDisclosureButton::setCollapsed(bool collapsed) {
  // collapsed_ starts empty, which equals neither true nor false, so the first call gets through
  // and sets the name even for false.
  if (collapsed_ == collapsed) return;
  collapsed_ = collapsed;
  const QString name = collapsed ? QCoreApplication::translate("MarkdownOutlineView", "Expand Subheadings")
                                 : QCoreApplication::translate("MarkdownOutlineView", "Collapse Subheadings");
  setToolTip(name);
  setAccessibleName(name);
  update();
}

void OutlineDisclosureButton::setTint(const platform::Color& tint) {
  if (tint_ == tint) return;
  tint_ = tint;
  update();
}

void OutlineDisclosureButton::paintEvent(QPaintEvent*) {
  // QRectF gives the true middle: 8 for a width of 16, where QRect's whole-number centre would
  // give 7.
  const QPointF c = QRectF(rect()).center();
  QPainterPath chevron;
  // Until a state is set, the chevron is drawn as expanded.
  if (collapsed_.value_or(false)) {
    chevron.moveTo(c.x() - 1.5, c.y() - 3);
    chevron.lineTo(c.x() + 1.5, c.y());
    chevron.lineTo(c.x() - 1.5, c.y() + 3);
  } else {
    chevron.moveTo(c.x() - 3, c.y() - 1.5);
    chevron.lineTo(c.x(), c.y() + 1.5);
    chevron.lineTo(c.x() + 3, c.y() - 1.5);
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(tint_.resolved(platform::EffectiveAppearance::instance().of(this)), 1.25, Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(chevron);
}

}  // namespace nv
