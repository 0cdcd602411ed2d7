// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/PlainTextPreview.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace nv {

PlainTextPreview::PlainTextPreview(QString text, Look look, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), look_(std::move(look)) {
  setObjectName(QStringLiteral("plainTextPreview"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PlainTextPreview::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (look_.background) painter.fillRect(rect(), *look_.background);
  painter.setPen(look_.color);
  double column = std::max(0.0, width() - 2 * look_.horizontalInset);
  if (look_.readingWidth) column = std::min(column, *look_.readingWidth);
  const double left = (width() - column) / 2;
  double y = look_.verticalInset;
  int lines = 0;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (qsizetype start = 0; start <= text_.size() && y < height();) {
    qsizetype end = text_.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = text_.size();
    // No screen shows more of one paragraph than this: a note of one long
    // line is not copied and shaped whole.
    constexpr qsizetype shownAtMost = 65536;
    QTextLayout layout(text_.mid(start, std::min(end - start, shownAtMost)), look_.font);
    layout.setTextOption(option);
    layout.beginLayout();
    // A line made is drawn: none is made below the widget's bottom.
    while (y < height()) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(column);
      line.setPosition(QPointF(0, y));
      y += line.height();
      ++lines;
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(left, 0));
    start = end + 1;
  }
  paintedLines_ = lines;
}

}  // namespace nv
