// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Workspace windows with probes: a window whose content carries a window tag
// for a session of its own folder, a new-tab lookup probe whose reports and
// lookups are recorded, and a recording stand-in for tab restoration.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QList>
#include <QUrl>
#include <memory>

#include "App/shell/NewTabFolder.h"
#include "App/shell/SessionWindowTag.h"
#include "App/shell/WorkspaceWindowReference.h"
#include "tests/App/shell/WorkspaceWindowsFixture.h"

namespace nv::testing {

class WindowProbesFixture : public nv::testing::WorkspaceWindowsTest {
 protected:
  struct Registration {
    QUuid identity;
    QPointer<platform::SceneWindow> window;
    QString snapshot;
    NativeTabRestoration::Save save;
  };
  // A window whose content carries a tag for a session of its own folder.
  struct Tagged {
    platform::SceneWindow* window = nullptr;
    SessionWindowTag tag;
    QString root;
    std::shared_ptr<QString> savedGroup;
  };

  void SetUp() override {
    WorkspaceWindowsTest::SetUp();
    SessionWindowTag::restorationRegistrar() = [this](const QUuid& identity, platform::SceneWindow& window,
                                                      const QString& snapshot, NativeTabRestoration::Save save) {
      registrations.append({identity, &window, snapshot, std::move(save)});
    };
  }
  void TearDown() override {
    SessionWindowTag::restorationRegistrar() = {};
    WorkspaceWindowsTest::TearDown();
  }

  static std::shared_ptr<WorkspaceSession> newSession(const QString& root) {
    auto session = WorkspaceWindows::share(new WorkspaceSession(root, WorkspaceFileOperations(), false));
    session->saveDelay = 3600;
    return session;
  }
  static Binding<QString> bindingTo(const std::shared_ptr<QString>& text) {
    return {[text] { return *text; }, [text](const QString& value) { *text = value; }};
  }

  Tagged tagged(const QString& name) {
    Tagged result;
    result.root = folder(name);
    result.window = make(name, QString());
    result.savedGroup = std::make_shared<QString>(name + QStringLiteral(" group"));
    result.tag = SessionWindowTag{newSession(result.root),
                                  makeSide(),
                                  std::nullopt,
                                  std::make_shared<WorkspaceWindowReference>(),
                                  QUuid::createUuid(),
                                  bindingTo(result.savedGroup)};
    result.tag.makeView(*result.window->contentWidget());
    return result;
  }

  // A lookup probe whose reports and lookups are counted.
  NewTabFolder::LookupView* lookupProbe() {
    auto* view = new NewTabFolder::LookupView([this](const QUrl& folder) { found.append(folder); });
    view->didLookUp = [this] { lookupTimes.append(clock.elapsed()); };
    return view;
  }

  QList<Registration> registrations;
  QList<QUrl> found;
  QList<qint64> lookupTimes;
  QElapsedTimer clock;
};

}  // namespace nv::testing
