// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/EditorWindowAttachment.h"

#include <QEvent>

#include "App/notes/EditorSide.h"
#include "App/notes/StandaloneEditors.h"
#include "Editor/workspaceui/NativeTabRestoration.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

// The static is made on the first call and starts as an empty function, which the deferred step in
// attach() takes as the sign to use the shared restoration. Whatever is assigned through the
// reference applies to every attachment.
EditorWindowAttachment::RestorationRegistrar& EditorWindowAttachment::restorationRegistrar() {
  static RestorationRegistrar registrar;
  return registrar;
}

EditorWindowAttachment::EditorWindowAttachment(QWidget* parent) : QWidget(parent) {
  Q_ASSERT(platform::isMainThread());
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
}

EditorWindowAttachment::~EditorWindowAttachment() { detach(); }

void EditorWindowAttachment::update(const std::shared_ptr<EditorSide>& side, const std::optional<QString>& fileURL,
                                    const QUuid& identity, const Binding<QString>& savedGroup) {
  Q_ASSERT(platform::isMainThread());
  // Stored before attach(), which finds the side, the identity and the save function through these
  // members.
  side_ = side;
  if (side) side->fileURL = fileURL;
  identity_ = identity;
  snapshot_ = savedGroup.get ? savedGroup() : QString();
  // Holds its own copy of the binding, because it may be called after update() has returned;
  // without a setter the text is dropped.
  saveGroup_ = [savedGroup](const QString& text) {
    if (savedGroup.set) savedGroup(text);
  };
  attach();
}

void EditorWindowAttachment::attach() {
  Q_ASSERT(platform::isMainThread());
  auto* window = qobject_cast<platform::SceneWindow*>(platform::windowOf(this));
  // detach() needs the old window to forget it, so it runs before the new one is stored. A null
  // window also differs from a registered one, so moving out of a window ends here and at the
  // return below.
  if (registeredWindow_ != window) detach();
  const std::shared_ptr<EditorSide> side = side_.lock();
  if (!side || !window) return;
  registeredWindow_ = window;
  side->window = window;
  StandaloneEditors::registerSide(side, *window);
  if (!identity_ || !saveGroup_) return;

  const QPointer<platform::SceneWindow> weakWindow = window;
  const std::weak_ptr<EditorSide> weakSide = side;
  // Captures copies and weak references but not `this`, so the attachment may be gone when the
  // turn comes.
  platform::Scheduler::instance().performNextTurn(
      platform::RunMode::common,
      [weakWindow, weakSide, identity = *identity_, snapshot = snapshot_, save = saveGroup_] {
        const std::shared_ptr<EditorSide> side = weakSide.lock();
        // Skips a stale request: the window or the side has gone, or the side has joined another
        // window since.
        if (!weakWindow || !side || side->window != weakWindow) return;
        if (const RestorationRegistrar& registrar = restorationRegistrar()) {
          registrar(identity, *weakWindow, snapshot, save);
        } else {
          NativeTabRestoration::shared().registerWindow(identity, *weakWindow, snapshot, save);
        }
      });
}

void EditorWindowAttachment::detach() {
  Q_ASSERT(platform::isMainThread());
  const std::shared_ptr<EditorSide> side = side_.lock();
  if (side && registeredWindow_) {
    StandaloneEditors::forget(*side, *registeredWindow_);
    // The side may already point to a newer window; that link stays.
    if (side->window == registeredWindow_) side->window = nullptr;
  }
  registeredWindow_ = nullptr;
}

bool EditorWindowAttachment::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // Shown again in the same window (another tab selected and back) is no move.
  if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) &&
      platform::windowOf(this) != registeredWindow_.data()) {
    attach();
  }
  return handled;
}

}  // namespace nv
