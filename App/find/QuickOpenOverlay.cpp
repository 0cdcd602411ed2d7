// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/QuickOpenOverlay.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "App/appearance/CurrentTheme.h"
#include "App/find/QuickOpenFocus.h"
#include "App/find/QuickOpenPanel.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv {

// Keeps an overlay stretched over the host and makes or drops the panel as the model's visibility
// changes. Closing goes through the model: a press outside the panel or the loss of key status
// calls its close, and the change of isVisible leads back to showOrHide. The constructor calls
// followWindow and showOrHide itself, since the host may already be in a window and the model
// already visible.
QuickOpenOverlay::QuickOpenOverlay(QuickOpenModel& model, QWidget& host, CurrentTheme* theme)
    : QWidget(&host), model_(model), host_(&host), theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)) {
  Q_ASSERT(platform::isMainThread());
  setObjectName(QStringLiteral("quickOpenOverlay"));
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  connect(&model_, &platform::ObservableObject::didChange, this, [this](const QString& property) {
    if (property == QLatin1String("isVisible")) showOrHide();
  });
  connect(&platform::WindowEnvironment::shared(), &platform::WindowEnvironment::keyWindowChanged, this,
          &QuickOpenOverlay::keyWindowChanged);
  host.installEventFilter(this);
  setGeometry(host.rect());
  hide();
  followWindow();
  showOrHide();
}

QuickOpenOverlay::~QuickOpenOverlay() {
  // Both pointers are guarded and read null once their object is gone, so a host or window
  // destroyed first is skipped.
  if (host_) host_->removeEventFilter(this);
  if (window_) window_->focusedValues().remove(quickOpenKey());
}

QuickOpenPanel* QuickOpenOverlay::panel() const { return panel_; }

void QuickOpenOverlay::showOrHide() {
  if (!model_.isVisible()) {
    if (!panel_) return;
    // Asked before the panel is hidden, because hiding the focused widget moves the focus away.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    // A click on a row may be what closed the palette: the panel goes once
    // that event is over.
    panel_->hide();
    panel_->deleteLater();
    // Cleared at once, as the deletion comes later: reopening in the same turn then makes a new
    // panel instead of stopping at the check below.
    panel_ = nullptr;
    hide();
    if (hadFocus && focusBefore_ && focusBefore_->isVisible()) focusBefore_->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (panel_) return;
  QWidget* focus = QApplication::focusWidget();
  // Focus already inside the overlay is not remembered, so closing does not try to give it back to
  // a part of the palette.
  focusBefore_ = focus && !isAncestorOf(focus) ? focus : nullptr;
  panel_ = new QuickOpenPanel(model_, theme_, this);
  setGeometry(host_ ? host_->rect() : geometry());
  placePanel();
  panel_->show();
  show();
  raise();
  panel_->field()->setFocus(Qt::OtherFocusReason);
  // Taken afresh on opening: a palette opened in a window that is not key stays until that window
  // has become key and lost it again.
  wasKey_ = window_ && window_->isKeyWindow();
}

void QuickOpenOverlay::placePanel() {
  // In an overlay 1000 wide, a panel of 540 starts at x = 230.
  if (panel_) panel_->move((width() - panel_->width()) / 2, panelTop);
}

bool QuickOpenOverlay::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) followWindow();
  if (event->type() == QEvent::Resize) placePanel();
  return handled;
}

bool QuickOpenOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_) {
    if (event->type() == QEvent::Resize) {
      setGeometry(host_->rect());
    } else if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
      followWindow();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void QuickOpenOverlay::mousePressEvent(QMouseEvent* event) {
  // Accepted in either case, so the press does not travel on to the host underneath.
  event->accept();
  // A press inside the panel that none of its parts took stays there.
  if (panel_ && panel_->geometry().contains(event->position().toPoint())) return;
  model_.close();
}

void QuickOpenOverlay::followWindow() {
  auto* now = qobject_cast<platform::SceneWindow*>(platform::windowOf(host_ ? host_.data() : this));
  // Several events lead here, so an unchanged window is left alone. On a change the old window
  // loses the model before the new one gets it.
  if (now == window_) return;
  if (window_) window_->focusedValues().remove(quickOpenKey());
  window_ = now;
  if (now) {
    now->focusedValues().set(quickOpenKey(), &model_);
    wasKey_ = now->isKeyWindow();
  }
}

void QuickOpenOverlay::keyWindowChanged() {
  const bool isKey = window_ && window_->isKeyWindow();
  if (wasKey_ && !isKey && model_.isVisible()) model_.close();
  wasKey_ = isKey;
}

}  // namespace nv
