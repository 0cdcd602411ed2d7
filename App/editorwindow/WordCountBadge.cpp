#include "App/editorwindow/WordCountBadge.h"

#include <QMouseEvent>

#include "App/editorwindow/EditorPresentation.h"
#include "App/editorwindow/StatisticsModel.h"

namespace nv {

WordCountBadge::WordCountBadge(StatisticsModel& model, EditorPresentation& presentation, MenuAnchor::Box& region,
                               QWidget* parent)
    : QLabel(parent), model_(model), presentation_(presentation) {
  setObjectName(QStringLiteral("wordCountBadge"));
  setToolTip(tr("Word Count"));
  setAccessibleName(tr("Word Count"));
  setAutoFillBackground(true);
  setFrameShape(QFrame::StyledPanel);
  setMargin(4);
  setFocusPolicy(Qt::NoFocus);
  anchor_ = new MenuAnchor(region, this);
  connect(&model_, &platform::ObservableObject::didChange, this, [this] { refresh(); });
  connect(&presentation_, &platform::ObservableObject::didChange, this, [this] { refresh(); });
  refresh();
}

QString WordCountBadge::countText(const MarkdownTextStatistics& statistics) {
  if (statistics.isSelection) return tr("Selected: %1 words").arg(statistics.words);
  if (statistics.words == 1) return tr("1 word");
  return tr("%1 words").arg(statistics.words);
}

void WordCountBadge::refresh() {
  const MarkdownTextStatistics& statistics = model_.value();
  QString text = countText(statistics);
  setAccessibleDescription(text);
  if (presentation_.showsWordCountDetails()) {
    const int minutes = statistics.readingMinutes();
    text += QLatin1Char('\n') + tr("%1 characters").arg(statistics.characters) + QLatin1Char('\n') +
            (minutes > 1 ? tr("About %1 minutes").arg(minutes) : tr("About a minute"));
  }
  if (text == this->text()) return;
  setText(text);
  adjustSize();
}

void WordCountBadge::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
  presentation_.setShowsWordCountDetails(!presentation_.showsWordCountDetails());
  event->accept();
}

void WordCountBadge::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  anchor_->setGeometry(rect());
  anchor_->lower();
}

}  // namespace nv
