// SPDX-License-Identifier: GPL-3.0-or-later
#include "RichTextBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QString>

#include "MarkdownEngine/html/pasteboard/MarkdownPasteboardWriter.h"

namespace nv::bench {

namespace {

// Measures how long the first request for RTF takes on a generated Markdown list. The promise gets
// a callback that renders the source to HTML, so the timed call to provideData includes the work
// the promise has put off until then. Building the list and the promise stays outside the timer.
void firstRTFRequest(benchmark::State& state, int items) {
  QString source;
  for (int i = 0; i < items; ++i) source += QStringLiteral("- item %1 with *some* words\n").arg(i);
  qint64 bytes = 0;
  for (auto _ : state) {
    // A new copy each time: only its first request is measured.
    CopiedImages images(nullptr);
    RichTextPromise promise(images, [&](const MarkdownHTMLHooks& hooks) {
      return MarkdownPasteboardWriter::copyHTML(source, {}, {}, DirectiveRegistrySettings::defaults(), hooks);
    });
    QElapsedTimer timer;
    timer.start();
    const auto rtf = promise.provideData(QStringLiteral("text/rtf"));
    // The library wants seconds: 250,000,000 ns is handed over as 0.25.
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    bytes = rtf ? rtf->size() : 0;
  }
  state.counters["rtf_bytes"] = double(bytes);
}

}  // namespace

void registerRichTextBenchmarks() {
  benchmark::RegisterBenchmark("richtext/first-rtf/20000", firstRTFRequest, 20000)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace nv::bench
