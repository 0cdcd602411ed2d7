// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Markdown documents that tests read, from the folder the build names
// (NORVEL_CORPUS_DIR). Without it the tests that need it skip, and the
// program says once why.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace nv::test {

inline QString corpusFolder() { return QStringLiteral(NORVEL_CORPUS_DIR); }

// Name and text of every .md file, in name order; empty without a corpus.
inline std::vector<std::pair<QString, QString>> corpusDocuments() {
  const QDir folder(corpusFolder());
  std::vector<std::pair<QString, QString>> documents;
  for (const QString& name : folder.entryList({"*.md"}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    if (file.open(QIODevice::ReadOnly)) documents.emplace_back(name, QString::fromUtf8(file.readAll()));
  }
  if (documents.empty()) {
    static std::once_flag said;
    std::call_once(said, [] {
      std::fprintf(stderr, "no Markdown corpus at %s: tests that read it are skipped\n", qPrintable(corpusFolder()));
    });
  }
  return documents;
}

}  // namespace nv::test
