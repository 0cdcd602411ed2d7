// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command table with the workspace items over workspace windows on
// temporary folders; a window publishes what a workspace window publishes.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <any>
#include <memory>
#include <string>

#include "App/find/QuickOpenFocus.h"
#include "App/shell/WorkspaceCommands.h"
#include "App/shell/WorkspaceHistoryFocus.h"
#include "App/shell/WorkspaceSessionFocus.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Platform/window/CommandTable.h"
#include "tests/App/shell/WorkspaceWindowsFixture.h"

namespace nv::testing {

class WorkspaceCommandsTest : public WorkspaceWindowsTest {
 protected:
  void TearDown() override {
    table.reset();
    quickOpen.reset();
    WorkspaceWindowsTest::TearDown();
  }

  void makeTable() {
    table = std::make_unique<platform::CommandTable>();
    table->add(std::make_unique<WorkspaceCommands>([this](const QString& scene, const std::any& value) {
      scenes.append(scene);
      requested.append(std::any_cast<WorkspaceTab>(value));
    }));
    table->evaluate();
  }
  // Publishes what a workspace window publishes for its session.
  void publishWorkspace(const Opened& shown) {
    publishWorkspaceSession(*shown.window, shown.session.get());
    WorkspaceSession* session = shown.session.get();
    shown.window->focusedValues().set(workspaceHistoryKey(), WorkspaceHistoryStep([session](auto direction) {
                                        if (direction == WorkspaceHistoryDirection::back) {
                                          session->goBack();
                                        } else {
                                          session->goForward();
                                        }
                                      }));
    quickOpen = std::make_unique<QuickOpenModel>([] { return QList<WorkspaceFile>{}; }, [](const QString&) {});
    shown.window->focusedValues().set(quickOpenKey(), quickOpen.get());
  }
  bool settled() const {
    return testwait::until([this] { return !table->needsEvaluation(); });
  }

  // The workspace items of the frame's File menu, separators left out.
  QList<QAction*> items(const platform::SceneWindow* window) const {
    QList<QAction*> found;
    QMenuBar* bar = table->menuBar(window->frame());
    if (!bar || bar->actions().isEmpty()) return found;
    for (QAction* action : bar->actions().first()->menu()->actions()) {
      if (!action->isSeparator()) found.append(action);
    }
    return found;
  }
  // "1" for an enabled item, "0" for a disabled one, in menu order.
  std::string enabled(const platform::SceneWindow* window) const {
    std::string states;
    for (const QAction* action : items(window)) states += action->isEnabled() ? '1' : '0';
    return states;
  }

  std::unique_ptr<platform::CommandTable> table;
  std::unique_ptr<QuickOpenModel> quickOpen;
  QStringList scenes;
};

}  // namespace nv::testing
