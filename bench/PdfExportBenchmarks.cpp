// SPDX-License-Identifier: GPL-3.0-or-later
#include "PdfExportBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "App/export/PagePrinter.h"
#include "App/look/ExportLook.h"
#include "App/look/ExportPage.h"
#include "Platform/print/SharedPageSetup.h"

namespace nv::bench {

namespace {

// Exports `page` to `path` and runs the event loop until it is done; whether it succeeded.
bool exportPdf(const QString& page, const QString& path, const platform::Color& background) {
  // The callback writes both flags through references to these locals, so the function may not
  // return before it has run; the loop below keeps it here until then. A null `failure` means the
  // export succeeded.
  bool done = false;
  bool failed = false;
  PagePrinter::printHTML(page, path, nullptr, background, [&](const std::optional<ExportError>& failure) {
    done = true;
    failed = failure.has_value();
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // The printer goes on a later turn; its page must go before the engine's profile at exit.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return !failed;
}

}  // namespace

void registerPdfExportBenchmarks() {
  benchmark::RegisterBenchmark(
      "export/pdf/corpus",
      [](benchmark::State& state) {
        const QDir corpus(QStringLiteral(NORVEL_CORPUS_DIR));
        const QStringList names = corpus.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
        // Checked before the timed loop, since a run over no documents would otherwise report a
        // time for no work.
        if (names.isEmpty()) {
          state.SkipWithError("no corpus");
          return;
        }
        platform::SharedPageSetup::set(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        const ExportLook look = ExportLook::make(false, {{"editorTheme", "sumi"}});
        QTemporaryDir output;
        // Reading a document and building its HTML page lie inside the timed loop, so the figure
        // covers them along with the printing. Look, page setup and output folder are made once,
        // outside it.
        for (auto _ : state) {
          for (const QString& name : names) {
            QFile file(corpus.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QString page =
                ExportPage::html(QString::fromUtf8(file.readAll()), name, std::nullopt, look, false, false);
            // The extension is added to the whole file name, so "a.md" is written as "a.md.pdf".
            // The first failed export ends the run with an error, as a total over part of the
            // corpus would compare with nothing.
            if (!exportPdf(page, output.filePath(name + QStringLiteral(".pdf")), look.pageBackground())) {
              state.SkipWithError("an export failed");
              return;
            }
          }
        }
        state.counters["documents"] = double(names.size());
        platform::SharedPageSetup::set(QPageLayout());
      })
      ->Unit(benchmark::kSecond)
      ->Iterations(1);
}

}  // namespace nv::bench
