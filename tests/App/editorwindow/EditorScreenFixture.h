// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Document windows as the application makes them: a scene window whose
// content is an EditorScreen over a file in a temporary home folder, a
// document controller that records what it is asked to open and hands out
// a list of recent documents, and a recording stand-in for tab restoration.
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QUuid>

#include "App/editorwindow/EditorScreen.h"
#include "App/editorwindow/EditorWindowAttachment.h"
#include "Platform/files/Paths.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/DocumentController.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"
#include "tests/support/ScopedEnvironment.h"

namespace nv::testing {

// Opens nothing: records each request; counts reads of the recent list.
class RecentDocumentsController final : public platform::DocumentController {
 public:
  void openDocument(const QString& path, bool display, OpenCompletion) override { opened.append({path, display}); }
  QList<Document*> documents() const override { return {}; }
  QList<QString> recentDocumentURLs() const override {
    ++recentReads;
    return recent;
  }

  QList<QString> recent;
  mutable int recentReads = 0;
  QList<std::pair<QString, bool>> opened;
};

class EditorScreenTest : public SceneWindowTest {
 protected:
  struct Registration {
    QUuid identity;
    QPointer<platform::SceneWindow> window;
    QString snapshot;
    NativeTabRestoration::Save save;
  };

  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    environment.set("HOME", home.path().toUtf8());
    platform::DocumentController::setShared(&controller);
    EditorWindowAttachment::restorationRegistrar() = [this](const QUuid& identity, platform::SceneWindow& window,
                                                            const QString& snapshot, NativeTabRestoration::Save save) {
      registrations.append({identity, &window, snapshot, std::move(save)});
    };
  }
  void TearDown() override {
    SceneWindowTest::TearDown();
    EditorWindowAttachment::restorationRegistrar() = {};
    platform::DocumentController::setShared(nullptr);
    // The screens' theme set the application's appearance.
    platform::EffectiveAppearance::instance().setSetting(platform::AppearanceSetting::system);
    testwait::turn();
  }

  // A file below the home folder, its folders made; its canonical path.
  QString write(const QString& relative, const QByteArray& bytes = "# Note\n") const {
    const QString path = QDir(home.path()).filePath(relative);
    QDir().mkpath(platform::paths::deletingLastComponent(path));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    return platform::paths::canonical(path);
  }

  // A screen over `file`, bound to this fixture's text and scene state.
  EditorScreen* screenFor(const std::optional<QString>& file) {
    return new EditorScreen(Binding<QString>::to(text), file, &undo, Binding<QString>::to(savedIdentity),
                            Binding<QString>::to(savedGroup), MarkdownEditorPane::Suites{standard.get(), look.get()});
  }
  // A document window showing `screen`, shown and key.
  platform::SceneWindow* windowFor(EditorScreen* screen, const QString& title = QStringLiteral("document")) {
    platform::SceneWindow* window = make(title, QStringLiteral("Norvel.document"));
    window->setContentWidget(screen);
    EXPECT_TRUE(activate(*window));
    return window;
  }

  QTemporaryDir home;
  ScopedEnvironment environment;
  RecentDocumentsController controller;
  QList<Registration> registrations;
  QString text;
  QString savedIdentity;
  QString savedGroup;
  platform::UndoManager undo;
  std::unique_ptr<platform::UserDefaults> standard = platform::UserDefaults::inMemory();
  std::unique_ptr<platform::UserDefaults> look = platform::UserDefaults::inMemory();
};

}  // namespace nv::testing
