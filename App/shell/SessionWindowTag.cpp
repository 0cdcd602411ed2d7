// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/SessionWindowTag.h"

#include "App/notes/EditorSide.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"

namespace nv {

// One shared registrar for the process, empty until something is assigned to it. While it is
// empty, tag() hands windows to WorkspaceWindows::restoration().
SessionWindowTag::RestorationRegistrar& SessionWindowTag::restorationRegistrar() {
  static RestorationRegistrar registrar;
  return registrar;
}

// The view becomes a child of the host, which then owns it. Placing it may already report a move
// into a window, but tag() returns while there is no session, so the first real tagging comes from
// updateView().
SessionWindowTag::TagView* SessionWindowTag::makeView(QWidget& host) const {
  auto* view = new TagView;
  view->placeOver(host);
  updateView(*view);
  return view;
}

void SessionWindowTag::updateView(TagView& view) const {
  view.update(session, side, tab, reference, identity, savedGroup);
}

void SessionWindowTag::TagView::update(std::shared_ptr<WorkspaceSession> session, std::shared_ptr<EditorSide> side,
                                       std::optional<WorkspaceTab> tab,
                                       std::shared_ptr<WorkspaceWindowReference> reference, const QUuid& identity,
                                       const Binding<QString>& savedGroup) {
  Q_ASSERT(platform::isMainThread());
  session_ = std::move(session);
  side_ = std::move(side);
  tab_ = std::move(tab);
  reference_ = std::move(reference);
  identity_ = identity;
  // The saved text is read once per update and handed on unchanged, so a later write through the
  // binding does not alter this snapshot. A binding that cannot be read gives an empty text.
  snapshot_ = savedGroup.get ? savedGroup() : QString();
  saveGroup_ = [savedGroup](const QString& text) {
    if (savedGroup.set) savedGroup(text);
  };
  tag();
}

void SessionWindowTag::TagView::movedIntoWindow(platform::SceneWindow&) { tag(); }

void SessionWindowTag::TagView::tag() {
  Q_ASSERT(platform::isMainThread());
  platform::SceneWindow* window = hostWindow();
  if (!window || !session_ || !side_) return;
  window->setTabbingIdentifier(tabbingIdentifier());
  if (reference_) reference_->window = window;
  side_->window = window;
  WorkspaceWindows::registerWindow(*window, session_, side_, tab_);
  if (!identity_ || !saveGroup_) return;

  // The waiting turn holds the window and the session weakly, so it neither keeps the session
  // alive nor reaches a deleted window. Identity, snapshot and save are copied, so a later update
  // cannot change what this turn hands over.
  const QPointer<platform::SceneWindow> weakWindow = window;
  const std::weak_ptr<WorkspaceSession> weakSession = session_;
  platform::Scheduler::instance().performNextTurn(
      platform::RunMode::common,
      [weakWindow, weakSession, identity = *identity_, snapshot = snapshot_, save = saveGroup_] {
        const std::shared_ptr<WorkspaceSession> session = weakSession.lock();
        if (!weakWindow || !session) return;
        // The window may have been mapped to another session since this turn was queued; the
        // outdated registration is then dropped.
        if (WorkspaceWindows::session(weakWindow) != session.get()) return;
        if (const RestorationRegistrar& registrar = restorationRegistrar()) {
          registrar(identity, *weakWindow, snapshot, save);
        } else {
          WorkspaceWindows::restoration().registerWindow(identity, *weakWindow, snapshot, save);
        }
      });
}

}  // namespace nv
