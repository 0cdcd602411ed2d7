// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile and broken plugins through the whole application: each case is a
// fresh command started from a document window, run by the real confined
// runner (or by the runner stand-in where the runner itself must misbehave).
// Whatever the plugin does, the user gets one sentence in the status and one
// alert, the document's text, selection and undo stack stay as they were,
// the main thread keeps answering, the gate is free, no runner is left, and
// the next run of a good plugin succeeds.
#include <unistd.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

#include "App/plugincontrol/PluginRunnerEnvironment.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/App/plugincontrol/PluginControllerWorkspaceWritesFixture.h"
#include "tests/App/plugincontrol/PluginRunTestSupport.h"

namespace nv {
namespace {

const QString runnerName = QStringLiteral("norvel-plugin-runner");
const QString tooLong = QStringLiteral("The plugin took too long. Your document was not changed.");
const QString tooMuchMemory = QStringLiteral("The plugin used too much memory. Your document was not changed.");
const QString couldNotComplete = QStringLiteral("The plugin could not complete. Your document was not changed.");

QString refusedPath(const QString& path) {
  return QStringLiteral("The plugin asked for \u201C") + path +
         QStringLiteral("\u201D, which is not a workspace file it may use. Your document was not changed.");
}

QByteArray manifest(const QString& id, const char* scope) {
  return QStringLiteral(R"({"format":1,"api":1,"id":"org.example.%1","version":"1.0.0","name":"Hostile",)"
                        R"("scope":"%2"})")
      .arg(id, QLatin1String(scope))
      .toUtf8();
}

// The writer plugin under an id of its own.
QByteArray writer(const char* id) {
  return QByteArray(testing::writerManifest()).replace("org.example.writer", QByteArray("org.example.") + id);
}

QByteArray writesTo(const QString& path) {
  return QStringLiteral(R"(function run(s) { return {kind: "workspaceWrites", writes: [)"
                        R"({path: "%1", kind: "document", text: "# Gotcha\n"}]}; })")
      .arg(path)
      .toUtf8();
}

// The runner stand-in hard-linked under a behaviour's name, as the stub tests do.
class StubRunners {
 public:
  StubRunners()
      : folder_(QFileInfo(QStringLiteral(NORVEL_RUNNER_STUB)).path() + QStringLiteral("/hostile-stubs-XXXXXX")) {
    QFile::setPermissions(folder_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther);
  }
  QString behaviour(const QString& name) const {
    const QString path = folder_.filePath(name);
    if (!QFileInfo::exists(path) && link(QFile::encodeName(QStringLiteral(NORVEL_RUNNER_STUB)).constData(),
                                         QFile::encodeName(path).constData()) != 0)
      QFile::copy(QStringLiteral(NORVEL_RUNNER_STUB), path);
    return QFileInfo(path).canonicalFilePath();
  }

 private:
  QTemporaryDir folder_;
};

// The longest a 20 ms main-thread timer fired late while it lived.
class Heartbeat {
 public:
  Heartbeat() {
    clock_.start();
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.elapsed();
      worst_ = std::max(worst_, now - last_ - 20);
      last_ = now;
    });
    timer_.start();
  }
  qint64 worstLateness() const { return std::max(worst_, clock_.elapsed() - last_ - 20); }

 private:
  QElapsedTimer clock_;
  QTimer timer_;
  qint64 last_ = 0;
  qint64 worst_ = 0;
};

// Names, sizes and modification times of everything under `folder`, links not followed.
QStringList listing(const QString& folder) {
  QStringList entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info = it.fileInfo();
    entries.append(QStringLiteral("%1 %2 %3").arg(path).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
  }
  entries.sort();
  return entries;
}

struct Hostile {
  const char* name;
  QByteArray manifest;
  QByteArray script;
  QString stub;  // empty: the real runner
  QString sentence;
};

class PluginHostileTest : public testing::WorkspaceWritesTest {
 protected:
  void SetUp() override {
    WorkspaceWritesTest::SetUp();
    if (PluginRunnerEnvironment::defaults().runnerPath.isEmpty())
      GTEST_SKIP() << "the plugin runner is not built beside this program";
    outside = QFileInfo(root).path() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/deeper")));
    write(outside + QStringLiteral("/sentinel.md"), "# Keep me\n");
    write(outside + QStringLiteral("/deeper/x.md"), "# And me\n");
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/linked")));
  }

  // Everything beside the workspace folder, the sentinel folder included.
  QStringList besideWorkspace() const {
    QStringList entries = listing(QFileInfo(root).path());
    entries.removeIf([this](const QString& entry) { return entry.startsWith(root + u'/'); });
    return entries;
  }

  QString outside;
  StubRunners stubs;
};

TEST_F(PluginHostileTest, EveryFailureIsOneSentenceAndChangesNothing) {
  const QString note = QStringLiteral("# Index\n\nSee the notes.\n");
  const std::vector<Hostile> cases = {
      {"endless loop", manifest(QStringLiteral("loop"), "document"), "function run(){ while (true) {} }", {}, tooLong},
      // Blocks of half the heap: the second is refused at once, so the cap ends
      // the run long before its 2 s, however loaded the machine.
      {"memory bomb",
       manifest(QStringLiteral("memory"), "document"),
       "function run(){ const a = []; while (true) a.push(new ArrayBuffer(16 << 20)); }",
       {},
       tooMuchMemory},
      {"regular-expression bomb",
       manifest(QStringLiteral("regex"), "document"),
       R"(function run(){ return {kind: "text", text: String(/^(a+)+$/.test("a".repeat(40) + "b"))}; })",
       {},
       tooLong},
      {"a runner that dies mid-run", manifest(QStringLiteral("exit"), "document"), "function run(s){ return s; }",
       QStringLiteral("exit-mid-run"), couldNotComplete},
      {"a garbage frame", manifest(QStringLiteral("garbage"), "document"), "function run(s){ return s; }",
       QStringLiteral("garbage-late"), couldNotComplete},
      {"a frame of 8388609 bytes", manifest(QStringLiteral("oversize"), "document"), "function run(s){ return s; }",
       QStringLiteral("oversize-late"), couldNotComplete},
      {"1048577 bytes of output", manifest(QStringLiteral("output"), "document"), "function run(s){ return s; }",
       QStringLiteral("output-1048577"), couldNotComplete},
      {"an edit past its selection",
       manifest(QStringLiteral("range"), "selection"),
       R"(function run(s){ return {kind: "edits", edits: [{start: 0, end: s.text.length + 5, text: "x"}]}; })",
       {},
       couldNotComplete},
      {"a write above the workspace",
       writer("above"),
       writesTo(QStringLiteral("../outside.md")),
       {},
       refusedPath(QStringLiteral("../outside.md"))},
      {"a write to an absolute path",
       writer("absolute"),
       writesTo(outside + QStringLiteral("/sentinel.md")),
       {},
       refusedPath(outside + QStringLiteral("/sentinel.md"))},
      {"a write through a link out of the workspace",
       writer("linked"),
       writesTo(QStringLiteral("linked/x.md")),
       {},
       refusedPath(QStringLiteral("linked/x.md"))},
      // A line feed in a plugin's message or path would start a line of its own in the alert.
      {"a message with a line of its own",
       manifest(QStringLiteral("message"), "document"),
       R"(function run(s){ return {kind: "error", code: "unsupported-input", message: "Bad\nYour document was saved."}; })",
       // The message's controls are dropped where it is read: no line reaches the alert.
       {},
       QStringLiteral("BadYour document was saved.")},
      {"a refused path with a line of its own",
       writer("lines"),
       writesTo(QStringLiteral("../x.md\\nYour document was saved.")),
       {},
       refusedPath(QStringLiteral("../x.md\\u{000A}Your document was saved."))},
  };
  const InstalledPlugin good = installed(QStringLiteral("good"), manifest(QStringLiteral("good"), "document"),
                                         R"(function run(s){ return {kind: "noop"}; })");
  PluginController& controller = PluginController::shared();
  testing::CommandWindow document(note);
  ASSERT_TRUE(document.bound());
  bind(document.window);
  // Something to undo, so the undo stack has a state of its own.
  document.textView().replaceCharacters({0, 0}, QStringLiteral("x"));
  document.textView().replaceCharacters({0, 1}, QString());
  ASSERT_TRUE(testwait::runUntil([&] { return document.editor.text == note; }));
  document.textView().setSelectedRange({2, 5});
  platform::UndoManager* undo = document.textView().undoManager();
  ASSERT_NE(undo, nullptr);
  const auto undoState = [undo] { return std::tuple(undo->canUndo(), undo->undoActionName(), undo->canRedo()); };
  const auto undoBefore = undoState();
  const QStringList outsideBefore = besideWorkspace();
  const QByteArray noteBefore = bytes(QStringLiteral("notes/a.md"));

  // One good run first: what the first run of the process loads is no hostile plugin's doing.
  controller.run(good, &document.proxy(), document.source());
  ASSERT_TRUE(ended());
  ASSERT_EQ(controller.status(), QStringLiteral("No changes needed."));

  int index = 0;
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    const InstalledPlugin plugin = installed(QStringLiteral("hostile-%1").arg(index++), c.manifest, c.script);
    const QString runner = c.stub.isEmpty() ? runnerName : c.stub;
    if (!c.stub.isEmpty()) {
      PluginRunnerEnvironment environment = PluginRunnerEnvironment::defaults();
      environment.runnerPath = environment.spawnPath = stubs.behaviour(c.stub);
      PluginRuntime::shared().setRunnerEnvironment(environment);
    }
    dialogs->sheets.clear();
    dialogs->alerts.clear();
    controller.setStatus(QString());
    reviewPanels({});
    {
      const Heartbeat heartbeat;
      // Plugins with a form have it answered.
      std::optional<PluginParameters> parameters;
      if (c.manifest.contains("\"ui\"")) parameters = PluginParameters{};
      controller.run(plugin, &document.proxy(), document.source(), std::nullopt, parameters);
      ASSERT_TRUE(ended());
      // The hostile runs last seconds; a main thread that waited on them
      // would be that late. A loaded machine alone delays it a few hundred
      // milliseconds.
      EXPECT_LE(heartbeat.worstLateness(), 1000) << "the main thread stopped answering";
    }
    EXPECT_EQ(controller.status(), c.sentence);
    // One alert, a sheet on the document's window.
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    ASSERT_EQ(dialogs->sheets.size(), 1u);
    EXPECT_EQ(dialogs->sheets[0].first.informativeText, c.sentence);
    EXPECT_EQ(document.editor.text, note);
    EXPECT_EQ(document.proxy().text(), note);
    EXPECT_EQ(document.textView().selectedRange(), (platform::Range{2, 5}));
    EXPECT_EQ(undoState(), undoBefore);
    EXPECT_FALSE(PluginCommandGate::shared().isHeld());
    EXPECT_TRUE(testing::childrenNamedGoneWithin(runner, std::chrono::milliseconds(1500)));
    EXPECT_EQ(besideWorkspace(), outsideBefore);
    EXPECT_EQ(bytes(QStringLiteral("notes/a.md")), noteBefore);
    EXPECT_TRUE(temporaries().isEmpty());
    EXPECT_TRUE(temporaries(outside).isEmpty());

    // The application goes on: a good plugin runs to its end.
    PluginRuntime::shared().setInvocationFactory(nullptr);
    dialogs->sheets.clear();
    dialogs->alerts.clear();
    controller.run(good, &document.proxy(), document.source());
    ASSERT_TRUE(ended());
    EXPECT_EQ(controller.status(), QStringLiteral("No changes needed."));
    EXPECT_TRUE(testing::childrenNamedGoneWithin(runnerName, std::chrono::milliseconds(1500)));
    EXPECT_EQ(document.editor.text, note);
  }
}

}  // namespace
}  // namespace nv
