// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A temporary folder for file tests, with the user's data, runtime and cache
// folders pointed into it while the test runs, so the real Trash, lock
// folder and caches are never touched.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/ScopedEnvironment.h"

namespace nv::testing {

class FileSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    for (const char* name : {"data", "runtime", "cache", "work"}) QDir(root_.path()).mkdir(QString::fromLatin1(name));
    ::chmod(QFile::encodeName(root_.filePath("runtime")).constData(), 0700);
    for (const auto& [variable, folder] : {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_RUNTIME_DIR", "runtime"},
                                           std::pair{"XDG_CACHE_HOME", "cache"}}) {
      environment_.set(variable, QFile::encodeName(root_.filePath(QString::fromLatin1(folder))));
    }
  }
  void TearDown() override { environment_.restore(); }

  // A path in the work folder.
  QString path(const QString& relative) const { return root_.filePath(QStringLiteral("work/") + relative); }
  QString dataHome() const { return root_.filePath(QStringLiteral("data")); }
  QString runtimeDir() const { return root_.filePath(QStringLiteral("runtime")); }

  static void write(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QByteArray read(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }

 private:
  QTemporaryDir root_;
  ScopedEnvironment environment_;
};

}  // namespace nv::testing
