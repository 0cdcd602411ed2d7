// SPDX-License-Identifier: GPL-3.0-or-later
// What a document window offers in Open Quickly: its folder's documents by
// file name, then the recent ones from "~", each file once, links resolved,
// and nothing that is gone or is not a Markdown document.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "App/find/QuickOpenFiles.h"
#include "Platform/files/Paths.h"
#include "tests/support/ScopedEnvironment.h"

namespace nv {
namespace {

class QuickOpenFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    environment.set("HOME", home.path().toUtf8());
  }

  QString put(const QString& relative) const {
    const QString path = QDir(home.path()).filePath(relative);
    QDir().mkpath(platform::paths::deletingLastComponent(path));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    return platform::paths::canonical(path);
  }
  QString linkTo(const QString& relative, const QString& target) const {
    const QString path = QDir(home.path()).filePath(relative);
    EXPECT_TRUE(QFile::link(target, path));
    return path;
  }

  static QStringList rows(const QList<WorkspaceFile>& files) {
    QStringList all;
    for (const WorkspaceFile& file : files) all << file.relativePath;
    return all;
  }

  QTemporaryDir home;
  nv::testing::ScopedEnvironment environment;
};

TEST_F(QuickOpenFilesTest, TheFolderFirstThenTheRecentDocumentsOnce) {
  const QString note = put(QStringLiteral("notes/note.md"));
  const QString alpha = put(QStringLiteral("notes/Alpha.md"));
  put(QStringLiteral("notes/Beta.MARKDOWN"));
  put(QStringLiteral("notes/Gamma.mdown"));
  put(QStringLiteral("notes/picture.png"));
  put(QStringLiteral("notes/inner/Deep.md"));
  const QString far = put(QStringLiteral("far/Far.md"));
  const QString plain = put(QStringLiteral("far/plain.txt"));
  const QString gone = put(QStringLiteral("far/Gone.md"));
  QFile::remove(gone);
  const QString linkToAlpha = linkTo(QStringLiteral("far/Alias.md"), alpha);
  QTemporaryDir outside;
  QFile(QDir(outside.path()).filePath(QStringLiteral("Out.md"))).open(QIODevice::WriteOnly);
  const QString out = platform::paths::canonical(QDir(outside.path()).filePath(QStringLiteral("Out.md")));

  const QList<WorkspaceFile> files = quickOpenFiles(note, {note, alpha, far, plain, gone, linkToAlpha, far, out});
  EXPECT_EQ(rows(files), (QStringList{QStringLiteral("Alpha.md"), QStringLiteral("Beta.MARKDOWN"),
                                      QStringLiteral("Gamma.mdown"), QStringLiteral("~/far/Far.md"), out}));
  EXPECT_EQ(files.first().url, alpha);
  EXPECT_EQ(files.at(3).folder(), QStringLiteral("~/far"));

  // Untitled: the recent documents only.
  EXPECT_EQ(rows(quickOpenFiles(std::nullopt, {note, far})),
            (QStringList{QStringLiteral("~/notes/note.md"), QStringLiteral("~/far/Far.md")}));
  // A folder that cannot be read offers nothing of its own.
  EXPECT_EQ(rows(quickOpenFiles(QDir(home.path()).filePath(QStringLiteral("missing/x.md")), {far})),
            QStringList{QStringLiteral("~/far/Far.md")});
}

}  // namespace
}  // namespace nv
