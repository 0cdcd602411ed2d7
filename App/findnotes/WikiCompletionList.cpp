/*
 * Shows the completion model's matches as a small list and reports the one clicked. The model owns
 * the matches and the selection. Its change signal leads to refresh, which resizes the list and
 * asks for a repaint, and paintEvent then reads the model afresh. Painting and clicking both go
 * through rowRect, so a click lands on the row drawn there. The model is held by reference and
 * must stay alive while the list can paint or be clicked.
 */
#include "App/findnotes/WikiCompletionList.h"

#include <QMouseEvent>
#include <QPainter>

#include "App/findnotes/WikiCompletionModel.h"

namespace nv {

namespace {
constexpr int listPadding = 4;
}

WikiCompletionList::WikiCompletionList(WikiCompletionModel& model, Choose choose, QWidget* parent)
    : QFrame(parent), model_(model), choose_(std::move(choose)) {
  setObjectName(QStringLiteral("wikiCompletionList"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::NoFocus);
  connect(&model_, &platform::ObservableObject::didChange, this, [this] { refresh(); });
  refresh();
}

// Two lines of text plus the 3 pixels paintEvent trims above and below: a font height of 16 gives
// 38.
int WikiCompletionList::rowHeight() const { return fontMetrics().height() * 2 + 6; }

QRect WikiCompletionList::rowRect(qsizetype row) const {
  // Here width is the class constant 280, which hides QWidget::width().
  return QRect(listPadding, listPadding + int(row) * rowHeight(), width - 2 * listPadding, rowHeight());
}

void WikiCompletionList::refresh() {
  // The same cap applies in paintEvent and mousePressEvent; all three must agree, or rows would be
  // cut off or not answer clicks.
  const qsizetype rows = qMin(model_.matches().size(), WikiCompletionModel::shownLimit);
  resize(width, 2 * listPadding + int(rows) * rowHeight());
  // A change of selection alone keeps the size, so resize would not cause a repaint.
  update();
}

void WikiCompletionList::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QList<QuickOpenRanking::Match>& matches = model_.matches();
  const qsizetype rows = qMin(matches.size(), WikiCompletionModel::shownLimit);
  const QFontMetrics metrics = fontMetrics();
  for (qsizetype row = 0; row < rows; ++row) {
    const QRect box = rowRect(row);
    const bool selected = row == model_.selection();
    if (selected) painter.fillRect(box, palette().highlight());
    const QRect text = box.adjusted(6, 3, -6, -3);
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop,
                     metrics.elidedText(matches[row].file.name(), Qt::ElideRight, text.width()));
    const QString folder = matches[row].file.folder();
    if (folder.isEmpty()) continue;
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom, metrics.elidedText(folder, Qt::ElideMiddle, text.width()));
  }
}

void WikiCompletionList::mousePressEvent(QMouseEvent* event) {
  const QList<QuickOpenRanking::Match>& matches = model_.matches();
  const qsizetype rows = qMin(matches.size(), WikiCompletionModel::shownLimit);
  for (qsizetype row = 0; row < rows; ++row) {
    if (!rowRect(row).contains(event->position().toPoint())) continue;
    event->accept();
    // The action may close the list and change the matches.
    const QuickOpenRanking::Match match = matches[row];
    // An empty std::function throws when called, hence the test.
    if (choose_) choose_(match);
    return;
  }
  QFrame::mousePressEvent(event);
}

}  // namespace nv
