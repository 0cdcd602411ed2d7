// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThumbnailerBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace nv::bench {

namespace {

// Times an external thumbnailer process on a small Markdown note. The registered lambda writes the
// note once into a temporary folder; each iteration then starts a new process, waits for it to end
// and reports the elapsed time as manual time. The folder goes away with its files when the lambda
// returns.
QByteArray thumbnailNote() {
  return QByteArrayLiteral(
      "# Weekly plan\n\nThe tasks, the numbers and the sketch of this week.\n\n"
      "- [x] Write the summary\n- [ ] Check the figures\n- [ ] Send the report\n\n"
      "```cpp\nint total(const std::vector<int>& values) {\n  int sum = 0;\n"
      "  for (int value : values) sum += value;\n  return sum;\n}\n```\n\n"
      "The mean is $\\bar{x} = \\frac{1}{n}\\sum_{i=1}^{n} x_i$.\n\n"
      "| Item | Count |\n| --- | ---: |\n| Pages | 12 |\n| Figures | 4 |\n\n"
      "```mermaid\ngraph LR\n  Draft --> Review --> Done\n```\n");
}

}  // namespace

void registerThumbnailerBenchmarks() {
  benchmark::RegisterBenchmark(
      "preview/thumbnailer/256",
      [](benchmark::State& state) {
        QTemporaryDir folder;
        const QString note = folder.filePath(QStringLiteral("Plan.md"));
        QFile file(note);
        if (!file.open(QIODevice::WriteOnly) || file.write(thumbnailNote()) < 0) {
          state.SkipWithError("the note could not be written");
          return;
        }
        // Closing flushes buffered bytes, so the other process finds the whole note.
        file.close();
        const QString output = folder.filePath(QStringLiteral("Plan.png"));
        for (auto _ : state) {
          // Without this, a picture left by the previous iteration would satisfy the existence
          // test below even if this process wrote none.
          QFile::remove(output);
          QProcess process;
          process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
          QElapsedTimer timer;
          timer.start();
          process.start(QStringLiteral(NORVEL_THUMBNAILER),
                        {QStringLiteral("-s"), QStringLiteral("256"), note, output});
          // Waiting also fails when the process could not start or runs past 60 seconds. One
          // failure ends the benchmark with an error.
          if (!process.waitForFinished(60'000) || process.exitCode() != 0 || !QFile::exists(output)) {
            state.SkipWithError("the thumbnailer failed");
            return;
          }
          state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        }
      })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
}

}  // namespace nv::bench
