// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tags the window a workspace's content moved into as a workspace window:
// the window gets the workspace tabbing identifier, the window reference and
// the side model point at it, the registry maps it to the session, and on
// the next turn (while the window, the session and that mapping still hold)
// tab restoration learns the window's identity and saved tab-group text,
// with a way to write a new text into the window's state. Tagging runs after
// every update and every move into a window; it does nothing without a
// window, a session or a side. Main thread only.
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

#include "App/shell/WindowProbe.h"
#include "App/shell/WorkspaceWindowReference.h"
#include "Editor/workspaceui/NativeTabRestoration.h"
#include "Editor/workspaceui/WorkspaceTab.h"
#include "MarkdownEngine/coordinator/Binding.h"

namespace nv {

class EditorSide;
class WorkspaceSession;

class SessionWindowTag {
 public:
  // The tabbing identifier every workspace window shares.
  static QString tabbingIdentifier() { return QStringLiteral("Norvel.workspace"); }

  // Hands a tagged window to tab restoration: WorkspaceWindows::restoration()
  // unless replaced (tests record what it is given).
  using RestorationRegistrar = std::function<void(const QUuid& identity, platform::SceneWindow& window,
                                                  const QString& snapshot, NativeTabRestoration::Save save)>;
  static RestorationRegistrar& restorationRegistrar();

  class TagView : public WindowProbe {
   public:
    TagView() = default;

    void update(std::shared_ptr<WorkspaceSession> session, std::shared_ptr<EditorSide> side,
                std::optional<WorkspaceTab> tab, std::shared_ptr<WorkspaceWindowReference> reference,
                const QUuid& identity, const Binding<QString>& savedGroup);

    const std::shared_ptr<WorkspaceSession>& session() const { return session_; }
    const std::shared_ptr<EditorSide>& side() const { return side_; }
    const std::optional<WorkspaceTab>& tab() const { return tab_; }
    const std::shared_ptr<WorkspaceWindowReference>& reference() const { return reference_; }
    const std::optional<QUuid>& identity() const { return identity_; }
    const QString& snapshot() const { return snapshot_; }
    const NativeTabRestoration::Save& saveGroup() const { return saveGroup_; }

   private:
    void movedIntoWindow(platform::SceneWindow& window) override;
    void tag();

    std::shared_ptr<WorkspaceSession> session_;
    std::shared_ptr<EditorSide> side_;
    std::optional<WorkspaceTab> tab_;
    std::shared_ptr<WorkspaceWindowReference> reference_;
    std::optional<QUuid> identity_;
    QString snapshot_;
    NativeTabRestoration::Save saveGroup_;
  };

  std::shared_ptr<WorkspaceSession> session;
  std::shared_ptr<EditorSide> side;
  std::optional<WorkspaceTab> tab;
  std::shared_ptr<WorkspaceWindowReference> reference;
  QUuid identity;
  Binding<QString> savedGroup;

  // An empty tag view laid over `host`, then updated.
  TagView* makeView(QWidget& host) const;
  void updateView(TagView& view) const;
};

}  // namespace nv
