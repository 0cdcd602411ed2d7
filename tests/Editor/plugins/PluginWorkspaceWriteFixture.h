// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A temporary workspace for the tests of plugin writes, which checks when a
// test ends that no write temporary is left unless the test kept one.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <functional>

#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginWorkspaceAccessWrites.h"
#include "tests/support/FileSandbox.h"

namespace nv::testing {

// The PluginKitError code a call ends with ("" when it succeeds); its path is always empty.
inline QString writeErrorCode(const std::function<void()>& call) {
  try {
    call();
    return {};
  } catch (const PluginKitError& error) {
    EXPECT_TRUE(error.path().isEmpty());
    return error.code();
  }
}

inline QByteArray pngBytes(int width, int height, Qt::GlobalColor color = Qt::darkCyan) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class PluginWorkspaceWriteFixture : public FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("ws"))));
    root_ = QFileInfo(path(QStringLiteral("ws"))).canonicalFilePath();
  }
  void TearDown() override {
    EXPECT_EQ(temporaries().size(), keptTemporaries_) << "write temporaries left in the workspace";
    FileSandbox::TearDown();
  }

  QString inRoot(const QString& relative) const { return root_ + QLatin1Char('/') + relative; }
  void put(const QString& relative, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(inRoot(relative)).path());
    write(inRoot(relative), bytes);
  }
  QByteArray contents(const QString& relative) const { return read(inRoot(relative)); }
  PluginWorkspaceAccess access() const { return PluginWorkspaceAccess(QUrl::fromLocalFile(root_)); }

  // Every ".norvel-plugin-write-" file below the root, as a path from it.
  QStringList temporaries() const {
    QStringList found;
    QDirIterator it(root_, {QStringLiteral(".norvel-plugin-write-*")}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found.append(QDir(root_).relativeFilePath(it.next()));
    return found;
  }

  QString root_;
  qsizetype keptTemporaries_ = 0;  // recovery copies a test expects
};

}  // namespace nv::testing
