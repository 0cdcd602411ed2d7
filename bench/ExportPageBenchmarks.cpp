// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportPageBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "App/look/ExportLook.h"
#include "App/look/ExportPage.h"

namespace nv::bench {

namespace {

// The path of the largest .md file of the corpus; empty without one.
QString largestCorpusDocument() {
  // The folder is a compile-time path. A missing folder lists nothing, which gives the same empty
  // result as one without .md files.
  const QDir folder(QStringLiteral(NORVEL_CORPUS_DIR));
  // QDir::Size sorts the largest file first, so first() below needs no comparison of its own.
  const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.md")}, QDir::Files, QDir::Size);
  return files.isEmpty() ? QString() : files.first().filePath();
}

}  // namespace

void registerExportPageBenchmarks() {
  const QString path = largestCorpusDocument();
  // Without a document the row is still registered, as "export/page/none", and reports its error
  // when it runs.
  const std::string name = path.isEmpty() ? std::string("none") : QFileInfo(path).fileName().toStdString();
  // The lambda holds its own copy of the path because it runs after this function has returned.
  benchmark::RegisterBenchmark(("export/page/" + name).c_str(), [path](benchmark::State& state) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
      state.SkipWithError("no corpus document");
      return;
    }
    // Reading, decoding and making the look happen before the loop, so only building the page is
    // timed.
    const QString markdown = QString::fromUtf8(file.readAll());
    const ExportLook look = ExportLook::make(false, {});
    for (auto _ : state) {
      benchmark::DoNotOptimize(ExportPage::html(markdown, QFileInfo(path).fileName(), path, look, false, false));
    }
  })->Unit(benchmark::kMillisecond);
}

}  // namespace nv::bench
