// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Joins a document window to its editor's side and to tab restoration: an
// invisible widget behind the editor that, whenever it is shown or given
// another parent, compares the scene window it is in with the one it
// registered for. Moving into a window registers the side as that window's
// editor (which hands it a reveal waiting for the window) and, on the next
// turn, the window with its identity and tab-group text for restoration;
// moving out or into another window forgets the old registration first, and
// so does destroying the attachment. A page moved to another frame keeps its
// scene window, so nothing changes then. It draws nothing, takes no focus and
// lets every click through. Main thread only.
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "Editor/workspaceui/NativeTabRestoration.h"
#include "MarkdownEngine/coordinator/Binding.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

class EditorSide;

class EditorWindowAttachment : public QWidget {
 public:
  // Hands a window to tab restoration: WorkspaceWindows::restoration()
  // unless replaced (tests record what it is given).
  using RestorationRegistrar = std::function<void(const QUuid& identity, platform::SceneWindow& window,
                                                  const QString& snapshot, NativeTabRestoration::Save save)>;
  static RestorationRegistrar& restorationRegistrar();

  explicit EditorWindowAttachment(QWidget* parent = nullptr);
  ~EditorWindowAttachment() override;

  // Takes the side (held weakly), hands it the file, keeps the identity and
  // the current group text with a way to write a new one, and attaches.
  void update(const std::shared_ptr<EditorSide>& side, const std::optional<QString>& fileURL, const QUuid& identity,
              const Binding<QString>& savedGroup);
  // Registers for the window it is in now, forgetting an earlier one first.
  void attach();
  // Forgets the registration.
  void detach();

  platform::SceneWindow* registeredWindow() const { return registeredWindow_; }
  const std::optional<QUuid>& identity() const { return identity_; }
  const QString& snapshot() const { return snapshot_; }

 protected:
  bool event(QEvent* event) override;

 private:
  std::weak_ptr<EditorSide> side_;
  QPointer<platform::SceneWindow> registeredWindow_;
  std::optional<QUuid> identity_;
  QString snapshot_;
  NativeTabRestoration::Save saveGroup_;
};

}  // namespace nv
