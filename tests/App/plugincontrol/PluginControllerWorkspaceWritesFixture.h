// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plugin workspace writes as the user meets them: a real workspace folder
// (index.md open in the run's editor and session, notes/a.md and an image
// assets/photo.png), an API 4 writer plugin with a form, the documents the
// application holds open (document windows and other workspace windows),
// panels that can act when the reviews show, and a gate that holds the
// staging job until the test lets it go.
#include <QDirIterator>
#include <QImage>
#include <condition_variable>
#include <mutex>

#include "App/plugincontrol/PluginController.h"
#include "Platform/runtime/DocumentController.h"
#include "tests/App/plugincontrol/PluginCommandFixture.h"

namespace nv::testing {

// An API 4 plugin with a form that may propose documents and images.
inline const QByteArray& writerManifest() {
  static const QByteArray manifest =
      R"({"format":4,"api":4,"id":"org.example.writer","version":"1.0.0","name":"Writer","scope":"document",)"
      R"("ui":{"schema":1,"fields":[]},"permissions":["document.write","attachment.read","attachment.write"]})";
  return manifest;
}

// The files open in document windows; an empty path is an untitled document.
class OpenDocumentWindows final : public platform::DocumentController {
 public:
  void add(const QString& path) { files_.push_back(std::make_unique<File>(path)); }
  void clear() { files_.clear(); }
  void openDocument(const QString&, bool, OpenCompletion completion) override { completion(nullptr); }
  QList<Document*> documents() const override {
    QList<Document*> held;
    for (const std::unique_ptr<File>& file : files_) held.append(file.get());
    return held;
  }

 private:
  struct File final : Document {
    explicit File(QString path) : path(std::move(path)) {}
    std::optional<QString> fileURL() const override {
      return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }
    bool hasUnsavedChanges() const override { return false; }
    void close() override {}
    QString path;
  };
  std::vector<std::unique_ptr<File>> files_;
};

// Holds the staging job (on its worker) until released, whatever its stop
// token says, as a slow flush would.
class StagingGate {
 public:
  std::function<void(std::stop_token)> pause() {
    return [this](std::stop_token) {
      std::unique_lock lock(mutex_);
      reached_ = true;
      changed_.wait(lock, [this] { return released_; });
    };
  }
  bool reached() {
    const std::lock_guard lock(mutex_);
    return reached_;
  }
  void release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool released_ = false;
};

// A scripted panel that first does `onReviews` when the reviews show.
class ReviewPanel final : public ScriptedPluginPanel {
 public:
  using ScriptedPluginPanel::ScriptedPluginPanel;
  std::function<void()> onReviews;

 protected:
  void didShow(Model::Content content, const QString& text) override {
    if (content == Model::Content::workspaceWrites && onReviews) std::exchange(onReviews, {})();
    ScriptedPluginPanel::didShow(std::move(content), text);
  }
};

class WorkspaceWritesTest : public PluginCommandTest {
 protected:
  void SetUp() override {
    PluginCommandTest::SetUp();
    ASSERT_TRUE(folder_.isValid());
    root = platform::paths::canonical(folder_.path()) + QStringLiteral("/ws");
    for (const char* sub : {"notes", "assets"}) ASSERT_TRUE(QDir().mkpath(root + u'/' + QLatin1String(sub)));
    write(root + QStringLiteral("/index.md"), index.toUtf8());
    write(root + QStringLiteral("/notes/a.md"), "# A\n\nOld line.\n");
    QImage photo(32, 24, QImage::Format_RGB32);
    photo.fill(QColor(20, 120, 200));
    ASSERT_TRUE(photo.save(root + QStringLiteral("/assets/photo.png"), "PNG"));
    session = std::make_unique<WorkspaceSession>(root, WorkspaceFileOperations(), false);
    session->saveDelay = 3600;
    ASSERT_TRUE(session->open(root + QStringLiteral("/index.md"), false));
    previousDocuments_ = platform::DocumentController::shared();
    platform::DocumentController::setShared(&documentWindows);
    workspaceWindowDocuments().clear();
    PluginController::installOpenDocumentsLookup(&lookedUpWorkspaceDocuments);
  }
  void TearDown() override {
    gate.release();
    PluginCommandTest::TearDown();
    PluginController::shared().setStagingPauseForTesting({});
    PluginController::installOpenDocumentsLookup(nullptr);
    workspaceWindowDocuments().clear();
    platform::DocumentController::setShared(previousDocuments_);
  }

  // The session is the one of the run's window.
  void bind(platform::SceneWindow* window) {
    lookups().session = session.get();
    lookups().window = window;
  }
  // Panels made from now on answer with `events`; `onReviews` runs as the reviews show.
  void reviewPanels(std::deque<PluginNativePanel::Event> events, std::function<void()> onReviews = {}) {
    PluginNativePanel::setFactory([this, events, onReviews](const PluginNativePanel::Presentation& presentation) {
      auto panel = std::make_shared<ReviewPanel>(presentation);
      panel->events = events;
      panel->onReviews = onReviews;
      panels.push_back(panel);
      return panel;
    });
  }
  // Runs the writer plugin (installed once) from `document` with the form answered.
  void runWriter(CommandWindow& document, const QByteArray& script = "export default () => 1;\n") {
    if (!writer_) writer_ = installed(QStringLiteral("writer"), writerManifest(), script);
    PluginController::shared().run(*writer_, &document.proxy(), document.source(), std::nullopt, PluginParameters{});
  }

  QByteArray bytes(const QString& relative) const {
    QFile file(root + u'/' + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // Hidden temporaries a staging left anywhere under `folder` (the root by default).
  QStringList temporaries(QString folder = {}) const {
    QStringList found;
    QDirIterator it(folder.isEmpty() ? root : folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (it.fileName().startsWith(QLatin1String(".norvel-plugin-write-"))) found.append(path);
    }
    return found;
  }
  // The reviews the first panel showed; none when it showed none.
  QList<PluginWorkspaceAccess::Review> shownReviews() const {
    if (panels.empty()) return {};
    for (const PluginNativePanel::Model::Content& content : panels.front()->contents) {
      if (const auto* reviews = content.get<QList<PluginWorkspaceAccess::Review>>()) return *reviews;
    }
    return {};
  }

  static QList<QString>& workspaceWindowDocuments() {
    static QList<QString> documents;
    return documents;
  }
  static QList<QString> lookedUpWorkspaceDocuments() { return workspaceWindowDocuments(); }

  const QString index = QStringLiteral("# Index\n\nSee the notes.\n");
  QString root;
  OpenDocumentWindows documentWindows;
  StagingGate gate;

 private:
  QTemporaryDir folder_;
  platform::DocumentController* previousDocuments_ = nullptr;
  std::optional<InstalledPlugin> writer_;
};

}  // namespace nv::testing
