// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plugin controller under test: the user's data home in a temporary
// folder (so the controller's store is a fresh one there), a new shared
// controller for every test, package folders written and installed into
// that store, scripted alerts, a scripted plugin panel and an offscreen
// document window with an editor bound to a proxy.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <deque>
#include <memory>
#include <vector>

#include "App/plugincontrol/OfficialPlugin.h"
#include "App/plugincontrol/PluginController.h"
#include "App/pluginpanels/PluginNativePanel.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginStore.h"
#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"
#include "MarkdownEngine/coordinator/MarkdownSourceTransaction.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptPackageFolder.h"
#include "tests/support/ScriptedDialogs.h"

namespace nv::testing {

// An installed script plugin that no store holds.
inline InstalledPlugin scriptPlugin(const QString& id = QStringLiteral("org.example.plugin")) {
  return {PluginManifest::make({.id = id, .version = QStringLiteral("1.0.0"), .name = QStringLiteral("Plugin")}),
          QUuid::createUuid(),
          true,
          QString(64, u'a'),
          {}};
}

// A plugin panel that answers each show with the next queued event (none
// left: it waits) and records what it showed.
class ScriptedPluginPanel : public PluginNativePanel {
 public:
  using PluginNativePanel::PluginNativePanel;

  std::deque<Event> events;
  std::vector<Model::Content> contents;
  std::vector<QString> texts;
  int closes = 0;

 protected:
  void didShow(Model::Content content, const QString& text) override {
    contents.push_back(content);
    texts.push_back(text);
    if (content == Model::Content::running || events.empty()) return;
    Event next = std::move(events.front());
    events.pop_front();
    answer(std::move(next));
  }
  void didClose() override { ++closes; }
};

// A document window shown offscreen with an editor pane in it.
struct PluginDocumentWindow {
  PluginDocumentWindow() : window(QStringLiteral("document"), QSize(640, 480)) {
    window.setContentWidget(&editor.make());
    window.makeKeyAndOrderFront();
  }
  MarkdownEditorProxy& proxy() { return editor.side.proxy(); }
  // The editor's source, once the editor has its document; none after 5 s.
  std::shared_ptr<MarkdownSourceTransaction> captureSource() {
    std::shared_ptr<MarkdownSourceTransaction> captured;
    testwait::until([&] {
      try {
        captured = proxy().captureSourceTransaction();
      } catch (MarkdownSourceTransactionError) {
      }
      return bool(captured);
    });
    return captured;
  }

  // The editor goes first, taking its pane out of the window.
  platform::SceneWindow window;
  EditorPaneHost editor{QStringLiteral("# Note\n\nSome text.\n")};
};

class PluginTestHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    environment_.set("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    PluginController::resetForTesting();
    OfficialPlugin::setApprovedReleasesForTesting(std::nullopt);
    PluginNativePanel::setFactory([this](const PluginNativePanel::Presentation& presentation) {
      auto panel = std::make_shared<ScriptedPluginPanel>(presentation);
      panels.push_back(panel);
      return panel;
    });
  }
  void TearDown() override {
    // Windows the test let go of later (a closed tool view's) go now, not
    // inside the next test, where their going changes the key window under
    // that test's run and cancels it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PluginNativePanel::setFactory({});
    OfficialPlugin::setApprovedReleasesForTesting(std::nullopt);
    PluginController::resetForTesting();
    environment_.restore();
  }

 public:
  QString dataHome() const { return temp_.filePath(QStringLiteral("data")); }
  QString storePath() const {
    return dataHome() + u'/' + platform::applicationIdentifier() + QStringLiteral("/Plugins");
  }

  // A script plugin's package folder; `manifest` is the whole manifest.json.
  PluginPackage writePackage(const QString& name, const QByteArray& manifest,
                             const QByteArray& script = "export default () => 1;\n") const {
    return testing::writeScriptPackage(
        temp_.filePath(QStringLiteral("packages/") + name + QStringLiteral(".norvelplug")), manifest, script);
  }
  PluginPackage scriptPackage(const QString& id, const QString& version = QStringLiteral("1.0.0")) const {
    return writePackage(id, QStringLiteral(R"({"format":1,"api":1,"id":"%1","version":"%2","name":"Plugin %1",)"
                                           R"("scope":"document"})")
                                .arg(id, version)
                                .toUtf8());
  }

  // Installs into the store the controller opens, through a store of its own.
  InstalledPlugin install(const PluginPackage& package, bool replacing = false) const {
    PluginStore store(QUrl::fromLocalFile(storePath()));
    return store.install(package, replacing);
  }
  void setEnabled(const QString& id, bool enabled) const {
    PluginStore store(QUrl::fromLocalFile(storePath()));
    store.setEnabled(id, enabled);
  }

  static void write(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    ASSERT_EQ(out.write(bytes), bytes.size());
  }

  std::vector<std::shared_ptr<ScriptedPluginPanel>> panels;
  ScriptedDialogsScope dialogs;

 private:
  QTemporaryDir temp_;
  ScopedEnvironment environment_;
};

}  // namespace nv::testing
