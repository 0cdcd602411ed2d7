// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginTableView.h"

#include <QPainter>
#include <cmath>

namespace nv {

// Shows a laid-out plugin table as a widget fixed at the table's own size, with first colours from
// the palette until others are set.
PluginTableView::PluginTableView(QStringList columns, std::vector<QStringList> rows, QWidget* parent)
    : QWidget(parent),
      table_(std::move(columns), std::move(rows), palette().color(QPalette::Mid)),
      ink_(palette().color(QPalette::WindowText)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(sizeHint());
}

// Colours play no part in the layout, so a repaint is enough and the fixed size stays right.
void PluginTableView::setColors(const QColor& ink, const QColor& line) {
  ink_ = ink;
  table_.setLine(line);
  update();
}

QSize PluginTableView::sizeHint() const {
  return QSize(int(std::ceil(table_.size().width())), int(std::ceil(table_.size().height())));
}

void PluginTableView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  table_.paint(painter, QPointF(0, 0), ink_);
}

}  // namespace nv
