// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application shell on temporary folders: HOME and the XDG configuration
// and data folders point into a temporary folder while a test runs (so the
// Documents folder is <home>/Documents), the settings are an in-memory
// store, and the workspace window registry starts and ends empty with no
// opener, so a folder opened shows as a queued tab. ScriptedShellSandbox
// scripts the dialogs too.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspaceui/WorkspaceTab.h"
#include "Platform/files/Paths.h"
#include "Platform/files/UserDefaults.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"

namespace nv::testing {

class ShellSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    for (const char* name : {"home", "config", "data"}) ASSERT_TRUE(QDir(root_.path()).mkdir(QLatin1String(name)));
    for (const auto& [variable, folder] :
         {std::pair{"HOME", "home"}, std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"}}) {
      environment_.set(variable, QFile::encodeName(root_.filePath(QLatin1String(folder))));
    }
    resetShellRegistry();
  }
  void TearDown() override {
    resetShellRegistry();
    testwait::turn();
    environment_.restore();
  }

  static void resetShellRegistry() {
    WorkspaceWindows::registry().clear();
    WorkspaceWindows::pendingFolders().clear();
    WorkspaceWindows::placements().clear();
    WorkspaceWindows::queuedTabs().clear();
    WorkspaceWindows::opener() = {};
    WorkspaceWindows::folderOpenRequested() = false;
  }

  // The temporary home folder, links resolved.
  QString home() const { return platform::paths::canonical(root_.filePath(QStringLiteral("home"))); }
  // A path below the home folder.
  QString inHome(const QString& relative) const { return home() + u'/' + relative; }
  QString makeFolder(const QString& relative) const {
    EXPECT_TRUE(QDir().mkpath(inHome(relative)));
    return inHome(relative);
  }
  QString makeFile(const QString& relative, const QByteArray& bytes = "x") const {
    EXPECT_TRUE(QDir().mkpath(platform::paths::deletingLastComponent(inHome(relative))));
    QFile file(inHome(relative));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return inHome(relative);
  }
  QString makeLink(const QString& relative, const QString& target) const {
    EXPECT_TRUE(QFile::link(target, inHome(relative)));
    return inHome(relative);
  }
  static bool isDirectory(const QString& path) { return QFileInfo(path).isDir(); }

  // The queued tabs' roots and initial documents ("" for none).
  static QList<std::pair<QString, QString>> queued() {
    QList<std::pair<QString, QString>> tabs;
    for (const WorkspaceTab& tab : WorkspaceWindows::queuedTabs()) {
      const bool document = tab.initial.kind == WorkspaceTab::Content::Kind::document;
      tabs.append({tab.root.toLocalFile(), document ? tab.initial.url.toLocalFile() : QString()});
    }
    return tabs;
  }

  std::unique_ptr<platform::UserDefaults> defaults = platform::UserDefaults::inMemory();

 private:
  QTemporaryDir root_;
  ScopedEnvironment environment_;
};

// The sandbox with scripted dialogs.
class ScriptedShellSandbox : public ShellSandbox {
 protected:
  ScriptedDialogsScope dialogs;
};

}  // namespace nv::testing
