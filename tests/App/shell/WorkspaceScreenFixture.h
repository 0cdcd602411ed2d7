// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Workspace windows made through the workspace screen on temporary folders:
// the in-memory settings, a synced-folder list of their own, a tab
// restoration of their own (registrations recorded instead of regrouping),
// an opener that makes and shows a "workspace-tab" window per tab, and the
// windows gone at the end.
#include <gtest/gtest.h>

#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <memory>

#include "App/shell/CloudWorkspaces.h"
#include "App/shell/SessionWindowTag.h"
#include "App/shell/SyncFolderProbe.h"
#include "App/shell/WorkspaceScreen.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspaceui/NativeTabRestoration.h"
#include "Platform/files/UserDefaults.h"
#include "tests/App/shell/WorkspaceWindowsFixture.h"

namespace nv::testing {

class WorkspaceScreenTest : public WorkspaceWindowsTest {
 protected:
  void SetUp() override {
    WorkspaceWindowsTest::SetUp();
    SessionWindowTag::restorationRegistrar() = [this](const QUuid& identity, platform::SceneWindow&, const QString&,
                                                      NativeTabRestoration::Save) {
      registeredIdentities.append(identity);
    };
  }
  void TearDown() override {
    for (const QPointer<platform::SceneWindow>& window : screenWindows) {
      if (window) window->close();
    }
    testwait::turn();
    for (const QPointer<platform::SceneWindow>& window : screenWindows) delete window.data();
    screenWindows.clear();
    SessionWindowTag::restorationRegistrar() = {};
    WorkspaceWindowsTest::TearDown();
  }

  WorkspaceScreen::Services services() { return {standard.get(), appearance.get(), &cloud, &restoration}; }

  // A window made through the screen, not shown.
  platform::SceneWindow* made(const QString& sceneId, const std::any& value,
                              const QHash<QString, QVariant>& state = {}) {
    platform::SceneWindow* window = WorkspaceScreen::makeWindow(sceneId, value, state, services());
    if (window) screenWindows.append(window);
    return window;
  }
  // The same, shown and key; its screen has appeared.
  platform::SceneWindow* shown(const QString& sceneId, const std::any& value,
                               const QHash<QString, QVariant>& state = {}) {
    platform::SceneWindow* window = made(sceneId, value, state);
    window->makeKeyAndOrderFront();
    EXPECT_TRUE(testwait::until([window] { return window->isKeyWindow(); }));
    testwait::turn();
    return window;
  }
  static WorkspaceScreen& screenOf(const platform::SceneWindow& window) {
    return *static_cast<WorkspaceScreen*>(window.contentWidget());
  }
  // Opens a shown "workspace-tab" window for every tab the registry asks for.
  void installScreenOpener() {
    WorkspaceWindows::installOpener([this](const WorkspaceTab& tab) {
      requested.append(tab);
      if (platform::SceneWindow* window = made(WorkspaceScreen::tabScene(), std::any(tab)))
        window->makeKeyAndOrderFront();
    });
  }

  static QStringList sortedExpanded(const WorkspaceSession& session) {
    QStringList paths(session.tree().expanded().cbegin(), session.tree().expanded().cend());
    paths.sort();
    return paths;
  }
  static QString documentOf(const WorkspaceSession& session) {
    return session.document() ? session.document()->url() : QString();
  }
  static QString text(const platform::SceneWindow& window, const QString& key) {
    return window.sceneStorage().value(key).toString();
  }

  std::unique_ptr<platform::UserDefaults> standard = platform::UserDefaults::inMemory();
  std::unique_ptr<platform::UserDefaults> appearance = platform::UserDefaults::inMemory();
  CloudWorkspaces cloud{*standard, std::make_shared<HomeSyncFolderProbe>()};
  NativeTabRestoration restoration;
  QList<QUuid> registeredIdentities;
  QList<QPointer<platform::SceneWindow>> screenWindows;
};

}  // namespace nv::testing
