// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file sandbox with a workspace folder "ws" for tests of a workspace
// session: paths inside it, the session, and its release at the end, after
// any decode it left running has finished.
#include <QList>
#include <QString>
#include <QThreadPool>
#include <memory>

#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/files/Paths.h"
#include "tests/support/FileSandbox.h"

namespace nv::testing {

class WorkspaceSessionSandbox : public FileSandbox {
 protected:
  void TearDown() override {
    session.reset();
    QThreadPool::globalInstance()->waitForDone();
    FileSandbox::TearDown();
  }

  // The canonical path of an item of the workspace, or of the workspace.
  QString ws(const QString& relative = {}) const {
    const QString folder = platform::paths::canonical(path(QStringLiteral("ws")));
    return relative.isEmpty() ? folder : folder + u'/' + relative;
  }
  static QList<QString> urls(const QList<WorkspaceSession::NavigationDestination>& history) {
    QList<QString> result;
    for (const auto& entry : history) result.append(entry.url);
    return result;
  }

  std::unique_ptr<WorkspaceSession> session;
};

}  // namespace nv::testing
