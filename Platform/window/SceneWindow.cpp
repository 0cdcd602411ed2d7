// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/SceneWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPalette>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/window/WindowDelegate.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"

namespace nv::platform {

// Carries a scene window from its creation in a frame of its own to its deletion after closing.
// The constructor builds the toolbar and content, registers with the shared WindowEnvironment and
// then enters the frame. performClose asks the delegate and goes through close() to closeEvent,
// which tells the listeners, unregisters, and leaves the frame and then the tab group. closing_
// keeps that teardown from running twice.
QString SceneWindow::willCloseNotification() { return QStringLiteral("SceneWindowWillClose"); }

SceneWindow::SceneWindow(const QString& sceneIdentifier, QSize defaultSize) : sceneIdentifier_(sceneIdentifier) {
  Q_ASSERT(isMainThread());
  // One count serves all scenes: a first window of "main" is main-AppWindow-1, a next one of
  // "document" is document-AppWindow-2.
  static quint64 counted = 0;
  identifier_ = sceneIdentifier + QStringLiteral("-AppWindow-") + QString::number(++counted);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  toolBar_ = new QToolBar(this);
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->hide();
  toolBar_->installEventFilter(this);
  layout_->addWidget(toolBar_);
  setContentWidget(new QWidget);
  connect(this, &TabbedWindow::tabGroupChanged, this, &SceneWindow::tabGroupDidChange);
  WindowEnvironment::shared().add(this);
  frame_ = new WindowFrame(defaultSize);
  frame_->insertPage(this, 0);
}

// Repeats the leaving steps for a window deleted without closing; after closeEvent, frame_ is
// already null and leaveFrame does nothing.
SceneWindow::~SceneWindow() {
  // The content goes first, while the window it may still call is whole.
  delete content_.data();
  // Leaves while still whole, so that the frames never see a half-destroyed page.
  leaveFrame();
  if (WindowTabGroup* group = tabGroup()) group->removeWindow(this);
  WindowEnvironment::shared().remove(this);
}

void SceneWindow::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  emit titleChanged();
}

void SceneWindow::setPresentedValue(std::any value) {
  // Signals on every call, also for an equal value.
  presentedValue_ = std::move(value);
  emit presentedValueChanged();
}

void SceneWindow::setDocumentEdited(bool edited) {
  if (documentEdited_ == edited) return;
  documentEdited_ = edited;
  emit titleChanged();
}

void SceneWindow::setSubtitle(const QString& subtitle) {
  if (subtitle_ == subtitle) return;
  subtitle_ = subtitle;
  emit titleChanged();
}

WindowDelegate* SceneWindow::delegate() const { return delegate_; }
void SceneWindow::setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }

void SceneWindow::setContentWidget(QWidget* content) {
  if (content == content_) return;
  // Deleting the old widget also takes it out of the layout; null content leaves just the toolbar.
  delete content_;
  content_ = content;
  if (content_) layout_->addWidget(content_, 1);
}

WindowFrame* SceneWindow::frame() const { return frame_; }

bool SceneWindow::isKeyWindow() const { return WindowEnvironment::shared().keyWindow() == this; }

void SceneWindow::makeKeyAndOrderFront() {
  Q_ASSERT(isMainThread());
  if (closing_ || !frame_) return;
  if (WindowTabGroup* group = tabGroup()) group->setSelectedWindow(this);
  WindowFrame* frame = frame_;
  frame->select(this);
  frame->show();
  frame->raise();
  frame->activateWindow();
  WindowEnvironment::shared().bringToFront(frame);
  WindowEnvironment::shared().refresh();
}

bool SceneWindow::performClose() {
  Q_ASSERT(isMainThread());
  if (closing_) return true;
  // A refusal returns before anything has changed; with no delegate, or one already destroyed, the
  // window closes unasked.
  if (WindowDelegate* delegate = delegate_; delegate && !delegate->windowShouldClose(*this)) return false;
  return close();
}

void SceneWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (closing_) return;
  // Set before the listeners run, so that a close asked for by one of them returns early. They
  // still find the window registered and in its frame.
  closing_ = true;
  NotificationCenter::defaultCenter().post(willCloseNotification(), this);
  emit aboutToClose();
  WindowEnvironment::shared().remove(this);
  leaveFrame();
  if (WindowTabGroup* group = tabGroup()) group->removeWindow(this);
  // Deferred because close() and its callers are still running on this object.
  deleteLater();
}

bool SceneWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == toolBar_ && (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)) {
    // The first action added shows the bar and removing the last hides it, unless the user hid it.
    toolBar_->setVisible(toolbarShown_ && !toolBar_->actions().isEmpty());
  }
  // The symbols are drawn in the palette's colours: another scheme draws them anew, once.
  if (watched == toolBar_ &&
      (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) &&
      QApplication::palette().color(QPalette::ButtonText) != toolBar_->property("symbolsTint").value<QColor>() &&
      !std::exchange(symbolsRedrawPending_, true)) {
    // Queued, so the rebuild runs after the palette event is delivered; the pending flag folds
    // further palette events into this one rebuild.
    QMetaObject::invokeMethod(
        this,
        [this] {
          symbolsRedrawPending_ = false;
          rebuildToolbar();
        },
        Qt::QueuedConnection);
  }
  return false;
}

void SceneWindow::setToolbarShown(bool shown) {
  toolbarShown_ = shown;
  // Showing an empty bar only records the choice; eventFilter shows it once an action arrives.
  toolBar_->setVisible(toolbarShown_ && !toolBar_->actions().isEmpty());
}

void SceneWindow::leaveFrame() {
  if (WindowFrame* frame = frame_) {
    // Cleared first, so that a nested call finds nothing left to do.
    frame_ = nullptr;
    frame->takePage(this);
    frame->closeIfEmpty();
  }
}

void SceneWindow::tabGroupDidChange() {
  if (WindowTabGroup* group = tabGroup()) {
    // Every window of a group makes these same connections; UniqueConnection keeps it to one call
    // per signal.
    connect(group, &WindowTabGroup::windowsChanged, &WindowEnvironment::shared(), &WindowEnvironment::tabGroupsChanged,
            Qt::UniqueConnection);
    connect(group, &WindowTabGroup::selectedWindowChanged, &WindowEnvironment::shared(),
            &WindowEnvironment::tabGroupsChanged, Qt::UniqueConnection);
  }
  // Reported without a group too, which covers a window that has just left one.
  WindowEnvironment::shared().tabGroupsChanged();
}

}  // namespace nv::platform
