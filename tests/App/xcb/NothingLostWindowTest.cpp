// SPDX-License-Identifier: GPL-3.0-or-later
// The built norvel program as a new user meets it, keys typed 30 ms apart
// into a folder holding Notes.md, while another program writes, moves or
// removes the note, a signal arrives or the last window closes. Afterwards
// the folder holds exactly what was typed and what the other program wrote,
// one of them as a numbered copy beside the note where both cannot stay.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <csignal>
#include <functional>

#include "tests/App/RunningNorvel.h"

namespace nv {
namespace {

using testing::RunningNorvel;

constexpr char nothingLostNote[] = "# Notes\n\nA first paragraph.\n";

QByteArray nothingLostRead(const QString& path) {
  QFile in(path);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool nothingLostWrite(const QString& path, const QByteArray& bytes) {
  QFile out(path);
  return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

// Waits up to `timeoutMs` for `path` to hold `bytes`.
bool nothingLostHolds(const QString& path, const QByteArray& bytes, int timeoutMs = 6000) {
  return testwait::until([&] { return nothingLostRead(path) == bytes; }, timeoutMs);
}

void nothingLostScreenshot(const QString& name) {
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR));
  shot.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

// A folder "Notebook" with Notes.md, the program started on it (or on the
// note alone, in a document window), the caret at the end of the note.
class NothingLostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (!RunningNorvel::program()) GTEST_SKIP() << "the norvel program is not built in this tree";
    if (!RunningNorvel::hasXdotool()) GTEST_SKIP() << "needs xdotool";
    ASSERT_TRUE(home_.isValid());
    folder_ = QDir(home_.path()).filePath(QStringLiteral("Notebook"));
    ASSERT_TRUE(QDir().mkpath(folder_));
    ASSERT_TRUE(nothingLostWrite(note(), nothingLostNote));
  }

  QString file(const QString& name) const { return QDir(folder_).filePath(name); }
  QString note() const { return file(QStringLiteral("Notes.md")); }

  // A home of its own for each start, as a new user's: nothing is restored.
  QString freshHome() {
    const QString home = QDir(home_.path()).filePath(QStringLiteral("home-%1").arg(++starts_));
    QDir().mkpath(home);
    return home;
  }

  // A workspace window on the folder with the note open through Open Quickly.
  void openWorkspace() {
    norvel_ = std::make_unique<RunningNorvel>(*RunningNorvel::program(), freshHome());
    ASSERT_TRUE(norvel_->start({folder_}));
    ASSERT_TRUE(norvel_->waitForWindow(QStringLiteral("Notebook")));
    testwait::run(800);
    // Open Quickly; a loaded machine may list the note only after Return
    // was pressed, so try again until the window shows the note.
    bool shown = false;
    for (int attempt = 1; attempt <= 4 && !shown; ++attempt) {
      ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+shift+o")));
      testwait::run(500 * attempt);
      ASSERT_TRUE(norvel_->type(QStringLiteral("Notes")));
      testwait::run(300 * attempt);
      ASSERT_TRUE(norvel_->key(QStringLiteral("Return")));
      shown = norvel_->waitForWindow(QStringLiteral("Notes"), 3000).has_value();
      if (!shown) {
        ASSERT_TRUE(norvel_->key(QStringLiteral("Escape")));
      }
    }
    ASSERT_TRUE(shown) << "Open Quickly never showed the note";
    watched_ = norvel_->inotifyInstances() > 0;
    testwait::run(600);
    // Below the note's text, in the editor.
    ASSERT_TRUE(norvel_->clickInWindow(700, 400));
    ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+End")));
  }

  // Types `text` and leaves the program stopped with the typing unsaved, so
  // that an outside write can come before the autosave: when the autosave
  // came first, more is typed and the check made again. Answers all that
  // was typed; the caller resumes the program.
  QByteArray typeAndHoldUnsaved(const QString& text) {
    QByteArray typed;
    for (int attempt = 1; attempt <= 5; ++attempt) {
      const QString word = attempt == 1 ? text : QStringLiteral(" more");
      if (!norvel_->type(word) || !norvel_->waitForInput()) {
        ADD_FAILURE() << "the typed keys never arrived";
        return typed;
      }
      typed += word.toUtf8();
      if (!norvel_->pause()) {
        ADD_FAILURE() << "the program did not stop";
        return typed;
      }
      if (nothingLostRead(note()) != QByteArray(nothingLostNote) + typed) return typed;
      norvel_->resume();
    }
    ADD_FAILURE() << "every attempt was saved before the outside write";
    return typed;
  }

  // A document window on the note.
  void openDocument() {
    norvel_ = std::make_unique<RunningNorvel>(*RunningNorvel::program(), freshHome());
    ASSERT_TRUE(norvel_->start({note()}));
    ASSERT_TRUE(norvel_->waitForWindow(QStringLiteral("Notes")));
    testwait::run(800);
    ASSERT_TRUE(norvel_->clickInWindow(300, 200));
    ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+End")));
  }

  // Each step is text to type, or keys (xdotool's names) after "key:".
  void press(const QStringList& steps) {
    for (const QString& step : steps) {
      if (step.startsWith(QLatin1String("key:"))) {
        ASSERT_TRUE(norvel_->key(step.mid(4)));
      } else {
        ASSERT_TRUE(norvel_->type(step));
      }
    }
  }

  // Outside changes reach a program without a directory watcher (every
  // inotify instance of this user held by other programs) differently:
  // those cases say so and stop there.
  bool watched_ = false;
  QTemporaryDir home_;
  QString folder_;
  int starts_ = 0;
  std::unique_ptr<RunningNorvel> norvel_;
};

// A typed closer steps over the one the pair rule added; a typed closing
// fence takes the place of the one the fence rule added; Return after an
// opening fence of any language closes it.
TEST_F(NothingLostTest, PairsAndFencesSaveAsTyped) {
  struct Case {
    QStringList steps;
    const char* saved;
  };
  const Case cases[] = {
      {{QStringLiteral("f(a) end")}, "f(a) end"},
      {{QStringLiteral("f{a} end")}, "f{a} end"},
      {{QStringLiteral("Plain [bracket] test")}, "Plain [bracket] test"},
      {{QStringLiteral("see [[Notes]] here")}, "see [[Notes]] here"},
      {{QStringLiteral("todo [ ] milk")}, "todo [ ] milk"},
      {{QStringLiteral("```python"), QStringLiteral("key:Return"), QStringLiteral("print(1)"),
        QStringLiteral("key:Return"), QStringLiteral("```"), QStringLiteral("key:Return"), QStringLiteral("after")},
       "```python\nprint(1)\n```\nafter"},
      {{QStringLiteral("```js"), QStringLiteral("key:Return"), QStringLiteral("x"), QStringLiteral("key:Return"),
        QStringLiteral("```"), QStringLiteral("key:Return"), QStringLiteral("after")},
       "```js\nx\n```\nafter"},
      // The fence rule closes a fence of any language, plugin ones too;
      // ctrl+End leaves it after the closing fence.
      {{QStringLiteral("```c++"), QStringLiteral("key:Return"), QStringLiteral("int x;"),
        QStringLiteral("key:ctrl+End")},
       "```c++\nint x;\n```"},
      {{QStringLiteral("```my-lang"), QStringLiteral("key:Return"), QStringLiteral("x"),
        QStringLiteral("key:ctrl+End")},
       "```my-lang\nx\n```"},
      {{QStringLiteral("```norvel-shout"), QStringLiteral("key:Return"), QStringLiteral("hey"),
        QStringLiteral("key:ctrl+End")},
       "```norvel-shout\nhey\n```"},
  };
  openWorkspace();
  // The caret starts on the empty line after the note's last line break.
  QByteArray expected = nothingLostNote;
  for (const Case& c : cases) {
    press({QStringLiteral("key:Return"), QStringLiteral("key:Return")});
    press(c.steps);
    expected += QByteArray("\n\n") + c.saved;
  }
  nothingLostScreenshot(QStringLiteral("nothing-lost-pairs"));
  EXPECT_TRUE(nothingLostHolds(note(), expected)) << nothingLostRead(note()).toStdString();
}

// Another program writes the note while typed text waits for the autosave:
// nothing overwrites its version, the banner offers the choice, and quitting
// keeps the typed text in a numbered copy.
TEST_F(NothingLostTest, OutsideChangeDuringTypingKeepsBothVersions) {
  const QByteArray outside = "# Outside\n\nwritten outside\n";
  const std::function<bool(const QString&)> writers[] = {
      [&](const QString& path) { return nothingLostWrite(path, outside); },
      [&](const QString& path) {
        const QString temporary = path + QStringLiteral(".tmp");
        return nothingLostWrite(temporary, outside) &&
               ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
      },
  };
  for (const auto& write : writers) {
    SCOPED_TRACE(&write - writers);
    ASSERT_TRUE(nothingLostWrite(note(), nothingLostNote));
    QFile::remove(file(QStringLiteral("Notes 2.md")));
    openWorkspace();
    if (!watched_) GTEST_SKIP() << "no inotify instance is free for this user: the program runs without a watcher";
    const QByteArray typed = typeAndHoldUnsaved(QStringLiteral("typed text"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(write(note()));
    norvel_->resume();
    testwait::run(3000);
    EXPECT_EQ(nothingLostRead(note()), outside) << "the outside version is never overwritten";
    nothingLostScreenshot(QStringLiteral("nothing-lost-outside-change"));
    ASSERT_TRUE(norvel_->signalAndWait(SIGTERM, 8000));
    EXPECT_TRUE(norvel_->exitedCleanly());
    EXPECT_EQ(nothingLostRead(note()), outside);
    EXPECT_EQ(nothingLostRead(file(QStringLiteral("Notes 2.md"))), QByteArray(nothingLostNote) + typed);
  }
}

// Another program moves or removes the note between two bursts of typing:
// a moved note is followed, a removed one is never written again by itself.
TEST_F(NothingLostTest, OutsideMoveIsFollowedAndRemovalIsNotUndone) {
  struct Case {
    bool moves;
    const char* kept;  // where the whole text ends up
  };
  const Case cases[] = {{true, "Renamed.md"}, {false, "Notes 2.md"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    for (const char* name : {"Notes.md", "Renamed.md", "Notes 2.md"}) QFile::remove(file(QLatin1String(name)));
    ASSERT_TRUE(nothingLostWrite(note(), nothingLostNote));
    openWorkspace();
    if (!watched_) GTEST_SKIP() << "no inotify instance is free for this user: the program runs without a watcher";
    // The note still holds unsaved text when it moves or goes.
    const QByteArray typed = typeAndHoldUnsaved(QStringLiteral("a1"));
    ASSERT_FALSE(HasFailure());
    if (c.moves) {
      ASSERT_TRUE(QFile::rename(note(), file(QStringLiteral("Renamed.md"))));
    } else {
      ASSERT_TRUE(QFile::remove(note()));
    }
    norvel_->resume();
    // A followed move shows in the title; a removal leaves nothing to see.
    if (c.moves) {
      ASSERT_TRUE(norvel_->waitForTitleContaining(QStringLiteral("Renamed"), 30000)) << "the move was not followed";
    } else {
      testwait::run(1500);
    }
    ASSERT_TRUE(norvel_->type(QStringLiteral(" a2")));
    ASSERT_TRUE(norvel_->waitForInput()) << "the typed keys never arrived";
    testwait::run(3000);
    EXPECT_FALSE(QFile::exists(note())) << "the note is never made again by itself";
    nothingLostScreenshot(QStringLiteral("nothing-lost-move-%1").arg(c.moves));
    ASSERT_TRUE(norvel_->signalAndWait(SIGTERM, 8000));
    EXPECT_FALSE(QFile::exists(note()));
    EXPECT_EQ(nothingLostRead(file(QLatin1String(c.kept))), QByteArray(nothingLostNote) + typed + " a2");
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files).size(), 1)
        << QDir(folder_).entryList(QDir::Files).join(u' ').toStdString();
  }
}

// Every way to end the program saves what was typed within the autosave
// delay: the signals a terminal or a session sends, and closing the last
// window, which also ends the process.
TEST_F(NothingLostTest, SignalsAndTheLastWindowSaveTheTyping) {
  struct Case {
    const char* name;
    int signal;  // 0: Ctrl+W closes the window
  };
  const Case cases[] = {{"SIGHUP", SIGHUP}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"close", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(nothingLostWrite(note(), nothingLostNote));
    openWorkspace();
    ASSERT_TRUE(norvel_->type(QStringLiteral("typed text")));
    ASSERT_TRUE(norvel_->waitForInput()) << "the typed keys never arrived";
    if (c.signal) {
      ASSERT_TRUE(norvel_->signalAndWait(c.signal, 8000)) << "the process ends";
    } else {
      ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+w")));
      ASSERT_TRUE(norvel_->waitForExit(8000)) << "closing the last window ends the process";
    }
    EXPECT_TRUE(norvel_->exitedCleanly());
    EXPECT_EQ(nothingLostRead(note()), QByteArray(nothingLostNote) + "typed text");
  }
}

// A signal while the changed-file alert is open: the alert ends as "decide
// later", the typed text goes to a numbered copy and the process ends.
TEST_F(NothingLostTest, SignalBehindTheChangedFileAlertKeepsTheTyping) {
  openDocument();
  const QByteArray typed = typeAndHoldUnsaved(QStringLiteral("one"));
  ASSERT_FALSE(HasFailure());
  const QByteArray outside = "# Outside\n\nwritten outside\n";
  const int windows = norvel_->visibleWindows();
  ASSERT_TRUE(nothingLostWrite(note(), outside));
  norvel_->resume();
  ASSERT_TRUE(testwait::until([&] { return norvel_->visibleWindows() > windows; }, 30000))
      << "no alert for the outside change";
  nothingLostScreenshot(QStringLiteral("nothing-lost-alert"));
  ASSERT_TRUE(norvel_->signalAndWait(SIGTERM, 8000)) << "the process ends";
  EXPECT_TRUE(norvel_->exitedCleanly());
  EXPECT_EQ(nothingLostRead(note()), outside);
  EXPECT_EQ(nothingLostRead(file(QStringLiteral("Notes 2.md"))), QByteArray(nothingLostNote) + typed);
}

}  // namespace
}  // namespace nv
