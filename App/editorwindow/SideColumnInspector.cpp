// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/SideColumnInspector.h"

#include <QEvent>
#include <QSplitter>
#include <QVariantAnimation>
#include <numeric>

#include "App/editorwindow/SettingsVocabulary.h"
#include "App/editorwindow/SideColumn.h"
#include "Platform/files/StoredValues.h"
#include "Platform/files/UserDefaults.h"

namespace nv {

// Keeps the side column, a splitter pane, in step with availability and the presented binding.
// update() works out the wanted state and, when it changed, applies it at once or starts a slide
// whose frames go through setColumnWidth() and whose end goes to finish(). Drags arrive in
// userMoved(), which records the width or, at the edge, writes false to the binding. Nothing here
// watches the binding, so update() has to be called after it changes.
SideColumnInspector::SideColumnInspector(EditorSide& side, QSplitter& splitter, Binding<bool> isPresented,
                                         CurrentTheme* theme, QObject* parent)
    : QObject(parent),
      splitter_(&splitter),
      isPresented_(std::move(isPresented)),
      column_(new SideColumn(side, theme, {}, &splitter)) {
  column_->setMinimumWidth(minimumWidth);
  column_->setMaximumWidth(maximumWidth);
  column_->hide();
  splitter.addWidget(column_);
  const int index = splitter.indexOf(column_);
  splitter.setStretchFactor(index, 0);
  // Dragged to the edge, the column collapses; the editor never does.
  splitter.setCollapsible(index, true);
  connect(&splitter, &QSplitter::splitterMoved, this, [this] { userMoved(); });
  if (QWidget* handle = splitter.handle(index)) handle->installEventFilter(this);
}

// A press comes before the moves of its drag, so width_ is still the width from before it. The
// event is only observed and goes on to its usual handling.
bool SideColumnInspector::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) widthBeforeDrag_ = width_;
  return QObject::eventFilter(watched, event);
}

Binding<bool> SideColumnInspector::outlineVisible(platform::UserDefaults& standard) {
  platform::UserDefaults* suite = &standard;
  return {[suite] {
            return platform::storedBool(*suite, settingskeys::outlineVisible().key())
                .value_or(settingskeys::outlineVisible().fallback);
          },
          [suite](const bool& on) { suite->set(on, settingskeys::outlineVisible().key()); }};
}

SideColumnInspector::~SideColumnInspector() {
  if (slide_) slide_->stop();
}

bool SideColumnInspector::isAnimating() const { return slide_ && slide_->state() == QAbstractAnimation::Running; }

void SideColumnInspector::update(bool available, bool reduceMotion) {
  available_ = available;
  const bool shown = available && isPresented_.get && isPresented_.get();
  // Repeated calls with the same outcome end here and leave a running slide or a dragged width
  // alone.
  if (shown == shown_) return;
  shown_ = shown;
  // A slide stopped before its end emits no finished signal, so finish() does not run for the
  // abandoned direction. The next slide sets out from the width reached so far.
  if (slide_) slide_->stop();
  if (!splitter_) return;
  // Already gone (dragged to the edge), or nothing to slide.
  const int from = column_->isVisible() ? splitter_->sizes().value(splitter_->indexOf(column_)) : 0;
  if (!shown && from == 0) {
    column_->hide();
    return;
  }
  if (reduceMotion || !splitter_->isVisible()) {
    column_->setVisible(shown);
    if (shown) setColumnWidth(width_);
    return;
  }
  // The bounds would stop the slide short: lifted until it ends.
  column_->setMinimumWidth(0);
  column_->show();
  setColumnWidth(from);
  auto* slide = new QVariantAnimation(this);
  slide->setDuration(animationMilliseconds);
  slide->setEasingCurve(QEasingCurve::InOutQuad);
  slide->setStartValue(from);
  slide->setEndValue(shown ? width_ : 0);
  connect(slide, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setColumnWidth(value.toInt()); });
  connect(slide, &QVariantAnimation::finished, this, [this] { finish(); });
  // The QPointer turns null once the stopped animation deletes itself, so later calls see no slide
  // instead of a dangling one.
  slide_ = slide;
  slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void SideColumnInspector::finish() {
  column_->setMinimumWidth(minimumWidth);
  column_->setVisible(shown_);
  if (shown_) setColumnWidth(width_);
}

// Works on a copy of all pane sizes and keeps their sum: {760, 0} with width 240 becomes {520,
// 240}.
void SideColumnInspector::setColumnWidth(int width) {
  if (!splitter_) return;
  QList<int> sizes = splitter_->sizes();
  const int index = splitter_->indexOf(column_);
  if (index < 0 || sizes.isEmpty()) return;
  const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
  // The editor (the first pane) takes the difference.
  sizes[0] += sizes[index] - width;
  sizes[index] = width;
  // With no sizes yet, {0, 0} and width 240 would give the editor -240; it gets 1 instead.
  if (total <= 0) sizes[0] = std::max(sizes[0], 1);
  splitter_->setSizes(sizes);
}

void SideColumnInspector::userMoved() {
  if (isAnimating() || !splitter_ || !column_->isVisible()) return;
  const int size = splitter_->sizes().value(splitter_->indexOf(column_));
  if (size > 0) {
    width_ = size;
    return;
  }
  // Dragged to the edge: the reader closed it.
  width_ = widthBeforeDrag_;
  if (isPresented_.set) isPresented_.set(false);
}

}  // namespace nv
