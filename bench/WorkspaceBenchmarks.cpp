#include "WorkspaceBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QStringList>

#include "Editor/workspace/QuickOpenRanking.h"

namespace nv::bench {

namespace {

// 20,000 documents in nested folders, named from a small vocabulary, one in
// twenty with accented or Japanese words; fixed, so runs compare.
const QList<WorkspaceFile>& syntheticFiles() {
  static const QList<WorkspaceFile> files = [] {
    const QStringList words{"meeting", "notes",  "plan",    "journal", "draft",  "Résumé",   "ideas",  "reading",
                            "project", "review", "summary", "todo",    "budget", "会議メモ", "travel", "recipe"};
    const QStringList folders{"work", "personal", "archive/2023", "archive/2024", "projects/norvel", "inbox"};
    QList<WorkspaceFile> made;
    made.reserve(20000);
    quint32 state = 12345;
    const auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < 20000; ++i) {
      QString name = words[next() % 14] + u' ' + words[next() % 14];
      if (i % 20 == 0) name += u' ' + words[5 + (next() % 2) * 8];
      const QString relative = folders[next() % folders.size()] + u'/' + words[next() % 14] + u'/' + name + u' ' +
                               QString::number(i) + ".md";
      made.append(WorkspaceFile(QStringLiteral("/home/user/Notes/") + relative, relative));
    }
    return made;
  }();
  return files;
}

void rank(benchmark::State& state, const char* query) {
  const QList<WorkspaceFile>& files = syntheticFiles();
  const QString typed = QString::fromUtf8(query);
  qsizetype found = 0;
  for (auto _ : state) {
    const auto matches = QuickOpenRanking::rank(typed, files, 60);
    found = matches.size();
    benchmark::DoNotOptimize(matches.data());
  }
  state.counters["matches"] = double(found);
}

}  // namespace

void registerWorkspaceBenchmarks() {
  // Five characters that match by name and by path, spread out.
  benchmark::RegisterBenchmark("quickopen/rank/20000/five", rank, "mtnps")->Unit(benchmark::kMillisecond);
  // One character: nearly everything matches and ties are many.
  benchmark::RegisterBenchmark("quickopen/rank/20000/one", rank, "e")->Unit(benchmark::kMillisecond);
}

}  // namespace nv::bench
