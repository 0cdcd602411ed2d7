// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder "Notebook" holding Notes.md, the built norvel program started on
// it as a user would (a home of its own for each start), and the files read
// back afterwards: the fixture of the window tests in which the disk, another
// program or a kill gets in the way of typing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <memory>

#include "tests/App/RunningNorvel.h"

namespace nv::testing {

inline QByteArray noteFolderRead(const QString& path) {
  QFile in(path);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

inline bool noteFolderWrite(const QString& path, const QByteArray& bytes) {
  QFile out(path);
  return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

// Runs a command to its end; true when it exited with 0.
inline bool noteFolderRun(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline void noteFolderScreenshot(const QString& name) {
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR));
  shot.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

class NoteFolderWindowTest : public ::testing::Test {
 protected:
  static constexpr char initialNote[] = "# Notes\n\nA first paragraph.\n";

  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (!RunningNorvel::program()) GTEST_SKIP() << "the norvel program is not built in this tree";
    if (!RunningNorvel::hasXdotool()) GTEST_SKIP() << "needs xdotool";
    ASSERT_TRUE(home_.isValid());
    folder_ = QDir(home_.path()).filePath(QStringLiteral("Notebook"));
    ASSERT_TRUE(QDir().mkpath(folder_));
    ASSERT_TRUE(noteFolderWrite(note(), initialNote));
  }

  QString file(const QString& name) const { return QDir(folder_).filePath(name); }
  QString note() const { return file(QStringLiteral("Notes.md")); }

  // A home of its own for a start, as a new user's: nothing is restored.
  QString freshHome() {
    lastHome_ = QDir(home_.path()).filePath(QStringLiteral("home-%1").arg(++starts_));
    QDir().mkpath(lastHome_);
    return lastHome_;
  }
  // The folder in the last home where text that could not be saved is kept.
  QString recovered(const QString& name) const {
    return lastHome_ + QStringLiteral("/.local/share/app.norvel.Norvel/Recovered/") + name;
  }

  // Starts the program on the folder in `home` (a fresh one when empty) and
  // shows the note through Open Quickly, the caret at its end.
  void openWorkspace(const QString& home = {}) {
    norvel_ = std::make_unique<RunningNorvel>(*RunningNorvel::program(), home.isEmpty() ? freshHome() : home);
    ASSERT_TRUE(norvel_->start({folder_}));
    ASSERT_TRUE(norvel_->waitForWindow(QDir(folder_).dirName()));
    testwait::run(800);
    // A loaded machine may list the note only after Return was pressed.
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
    testwait::run(600);
    ASSERT_TRUE(norvel_->clickInWindow(700, 400));
    ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+End")));
  }

  QTemporaryDir home_;
  QString lastHome_;
  QString folder_;
  int starts_ = 0;
  std::unique_ptr<RunningNorvel> norvel_;
};

}  // namespace nv::testing
