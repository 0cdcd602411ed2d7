// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceBenchmarks.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "App/appearance/CurrentTheme.h"
#include "App/find/FolderSearchModel.h"
#include "App/find/FolderSearchResults.h"
#include "App/find/QuickOpenPanel.h"
#include "App/notes/BacklinksList.h"
#include "App/notes/BacklinksModel.h"
#include "App/notes/BacklinksPanel.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/EditorReveals.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Editor/workspace/QuickOpenRanking.h"
#include "Editor/workspace/WikiNameSet.h"
#include "Editor/workspace/Workspace.h"
#include "Editor/workspace/WorkspaceFileOperations.h"
#include "Editor/workspace/WorkspaceSearch.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/WorkspaceOutlineModel.h"
#include "Editor/workspaceui/WorkspaceOutlineView.h"
#include "Editor/workspaceui/WorkspaceSidebar.h"
#include "Editor/workspaceui/WorkspaceSidebarController.h"
#include "EventLoopTrace.h"
#include "NoteFolder.h"
#include "Platform/files/Paths.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/ThreadTime.h"

namespace nv::bench {

namespace {

constexpr int folderNotes = 20000;
constexpr int largeFolderNotes = 100000;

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

// One name added to a set of 40,000 names that an editor's resolver also
// holds, as when a note is made from outside: the set kind given.
template <typename Names>
void wikiNameInsert(benchmark::State& state) {
  QSet<QString> start;
  for (int i = 0; i < 40000; ++i) start.insert(QStringLiteral("folder %1/note %2").arg(i % 50).arg(i));
  Names names(start);
  int made = 0;
  for (auto _ : state) {
    const Names held = names;  // the resolver's copy
    names.insert(QStringLiteral("outside %1").arg(made++));
    benchmark::DoNotOptimize(held.size());
  }
}

// What held the main thread longest in each benchmark, for the summary.
std::map<std::string, QString>& heldEvents() {
  static std::map<std::string, QString> held;
  return held;
}

// The calling thread's own CPU time.
double threadCpuSeconds() { return double(platform::threadNanoseconds()) / 1e9; }

// The main thread's processor seconds per second while the loop idles for
// two seconds: what the timed rows subtract as the background's share.
double idleThreadCpuRate() {
  const double start = threadCpuSeconds();
  QElapsedTimer clock;
  clock.start();
  runEventsFor(2.0);
  return (threadCpuSeconds() - start) / (clock.nsecsElapsed() / 1e9);
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// What the folder search's background task does: list every document, then search.
void folderSearch(benchmark::State& state, const char* word) {
  const NoteFolder& folder = noteFolder(folderNotes);
  const QString query = QString::fromLatin1(word);
  WorkspaceSearch::Result result;
  for (auto _ : state) {
    const QList<WorkspaceFile> files = Workspace::documents(folder.root, Workspace::noLimit);
    result = WorkspaceSearch::search(query, files, FolderSearchModel::hitLimit, [] { return false; });
    benchmark::DoNotOptimize(result.files.data());
  }
  state.counters["hits"] = double(result.hitCount());
  state.counters["documents"] = double(result.files.size());
}

// The listing alone, the first step of every folder search.
void listing(benchmark::State& state) {
  const NoteFolder& folder = noteFolder(folderNotes);
  qsizetype count = 0;
  for (auto _ : state) count = Workspace::documents(folder.root, Workspace::noLimit).size();
  state.counters["documents"] = double(count);
}

// A command-line tool over the same folder: the files that hold the word.
void commandLine(benchmark::State& state, const QStringList& command) {
  const QString program = QStandardPaths::findExecutable(command.first());
  if (program.isEmpty()) {
    state.SkipWithError((command.first() + QStringLiteral(" is not installed")).toUtf8().constData());
    return;
  }
  qsizetype lines = 0;
  for (auto _ : state) {
    QProcess process;
    process.start(program, command.mid(1));
    process.waitForFinished(60000);
    lines = process.readAllStandardOutput().count('\n');
  }
  state.counters["documents"] = double(lines);
}

void ripgrep(benchmark::State& state, const char* word) {
  commandLine(state, {QStringLiteral("rg"), QStringLiteral("--files-with-matches"), QStringLiteral("--ignore-case"),
                      QStringLiteral("--fixed-strings"), QString::fromLatin1(word), noteFolder(folderNotes).root});
}

// Every document read whole, one after another.
void readAll(benchmark::State& state) {
  const NoteFolder& folder = noteFolder(folderNotes);
  qint64 bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const WorkspaceFile& file : Workspace::documents(folder.root, Workspace::noLimit)) {
      QFile reading(file.url);
      if (reading.open(QIODevice::ReadOnly)) bytes += reading.readAll().size();
    }
  }
  state.counters["MB"] = double(bytes) / 1e6;
}

// The folder search as the window runs it, the result list included: the
// longest time the main thread is kept from its events while the word is
// searched and its hits are shown.
void searchStall(benchmark::State& state) {
  const NoteFolder& folder = noteFolder(folderNotes);
  WorkspaceSession session(folder.root, WorkspaceFileOperations(), false);
  EditorReveals reveals;
  FolderSearchModel model(session, reveals);
  const auto suite = platform::UserDefaults::inMemory();
  CurrentTheme theme(suite.get());
  FolderSearchResults list(model, &theme);
  list.resize(260, 900);
  list.show();
  double longest = 0, seconds = 0, idle = 0, mainCpu = 0;
  // Once before timing: the first rows of a process load fonts and draw
  // the symbols, which a window has done long before its first search.
  model.setQuery(QString::fromLatin1(NoteFolder::rareWord));
  runEventsUntil([&] { return !model.isSearching() && list.isComplete(); }, 60);
  for (auto _ : state) {
    model.setQuery(QString());
    runEventsFor(0.3);
    {
      // What the machine's load alone costs the main thread.
      MainThreadStalls stalls;
      runEventsFor(1.0);
      idle = std::max(idle, stalls.longestMilliseconds());
    }
    runEventsFor(0.05);
    MainThreadStalls stalls;
    EventLoopTrace trace;
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = threadCpuSeconds();
    model.setQuery(QString::fromLatin1(NoteFolder::frequentWord));
    runEventsUntil([&] { return !model.isSearching() && list.isComplete(); }, 60);
    seconds = clock.nsecsElapsed() / 1e9;
    // The stall timer's own ticks are in it: the same for any list.
    mainCpu = threadCpuSeconds() - cpuStart;
    if (stalls.longestMilliseconds() >= longest) {
      heldEvents()["search"] = trace.describe(4);
      heldEvents()["search gap"] = trace.describeLongestGap(stalls.ticker(), 4);
    }
    longest = std::max(longest, stalls.longestMilliseconds());
  }
  state.counters["stall_ms"] = longest;
  state.counters["idle_stall_ms"] = idle;
  state.counters["shown_s"] = seconds;
  state.counters["main_cpu_ms"] = mainCpu * 1e3;
  state.counters["hits"] = double(model.result().hitCount());
}

// One note made from outside in the big folder while a document index
// follows it and the hub's backlinks are open, as in a workspace window:
// the CPU that costs the process, idle use taken off, and the longest main
// thread stall meanwhile.
void outsideChange(benchmark::State& state) {
  const NoteFolder& folder = noteFolder(folderNotes);
  DocumentIndex index;
  BacklinksModel backlinks;
  const auto suite = platform::UserDefaults::inMemory();
  CurrentTheme theme(suite.get());
  BacklinksPanel panel(backlinks, {}, &theme);
  panel.resize(260, 900);
  panel.show();
  const QString hub = folder.root + QStringLiteral("/%1.md").arg(QLatin1String(NoteFolder::hubName));
  // As the editor pane does: load again on each listing and when one starts,
  // and hold the names for the editor's wiki links, which the index's next
  // change must not copy whole.
  std::pair<WikiNameSet, int> wikiNames;
  QObject::connect(&index, &platform::ObservableObject::didChange, &index, [&](const QString& property) {
    if (property == u"generation" || (property == u"isRefreshing" && index.isRefreshing())) backlinks.load(hub, index);
    if (property == u"generation") wikiNames = index.wikiResolver();
  });
  index.watch(folder.root, DocumentIndex::workspaceLimit);
  runEventsUntil([&] { return index.generation() > 0 && !index.isRefreshing() && !backlinks.isLoading(); }, 120);
  runEventsFor(1.0);
  const double settle = 1.5;
  // The process's own use while nothing changes, per second. The stall
  // timer ticks a thousand times a second, which on a loaded machine costs
  // more than the change itself: the CPU is measured without it, the
  // stall on a second change with it.
  double idleRate = 0;
  {
    const double idleStart = cpuSeconds();
    runEventsFor(3 * settle);
    idleRate = (cpuSeconds() - idleStart) / (3 * settle);
  }
  int made = 0;
  // Makes one note and waits for the index, the backlinks and what follows.
  const auto change = [&] {
    const int generation = index.generation();
    QFile file(folder.root + QStringLiteral("/folder 07/Outside %1.md").arg(made++));
    if (file.open(QIODevice::WriteOnly)) file.write("# Outside\n\nWritten by another program.\n");
    file.close();
    runEventsUntil([&] { return index.generation() > generation && !index.isRefreshing() && !backlinks.isLoading(); },
                   60);
    // Later work caused by the change counts too.
    runEventsFor(settle);
  };
  std::vector<double> cpus;
  double longest = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const double start = cpuSeconds();
    change();
    cpus.push_back(cpuSeconds() - start - idleRate * double(clock.nsecsElapsed()) / 1e9);
    MainThreadStalls stalls;
    EventLoopTrace trace;
    change();
    if (stalls.longestMilliseconds() >= longest) {
      heldEvents()["change"] = trace.describe(4);
      heldEvents()["change gap"] = trace.describeLongestGap(stalls.ticker(), 4);
    }
    longest = std::max(longest, stalls.longestMilliseconds());
  }
  // The median: a burst of the machine's other work lands on one change.
  std::sort(cpus.begin(), cpus.end());
  const double cpu = cpus.empty() ? 0 : cpus[cpus.size() / 2];
  for (int i = 0; i < made; ++i) QFile::remove(folder.root + QStringLiteral("/folder 07/Outside %1.md").arg(i));
  state.counters["cpu_ms"] = std::max(cpu, 0.0) * 1e3;
  state.counters["stall_ms"] = longest;
  state.counters["backlinks"] = double(backlinks.results().size());
  state.counters["documents"] = double(index.files().size());
}

// The hub's backlinks opened, then the hub saved as its autosave does, in
// a workspace window's index of a folder past the listing limit: the
// longest main-thread gap until the first linking notes have their rows,
// and while a save is followed.
void backlinksStall(benchmark::State& state, int notes) {
  const NoteFolder& folder = noteFolder(notes);
  DocumentIndex index;
  BacklinksModel backlinks;
  const auto suite = platform::UserDefaults::inMemory();
  CurrentTheme theme(suite.get());
  BacklinksPanel panel(backlinks, {}, &theme);
  panel.resize(260, 900);
  panel.show();
  const QString hub = folder.root + QStringLiteral("/%1.md").arg(QLatin1String(NoteFolder::hubName));
  QObject::connect(&index, &platform::ObservableObject::didChange, &index, [&](const QString& property) {
    if (property == u"generation" || (property == u"isRefreshing" && index.isRefreshing())) backlinks.load(hub, index);
  });
  index.watch(folder.root, DocumentIndex::workspaceLimit);
  runEventsUntil([&] { return index.generation() > 0 && !index.isRefreshing() && !backlinks.isLoading(); }, 300);
  runEventsUntil([&] { return panel.isShowing(); }, 60);
  const auto shown = [&] { return !backlinks.isLoading() && panel.isShowing(); };
  double opened = 0, saved = 0, openSeconds = 0;
  for (auto _ : state) {
    backlinks.load(std::nullopt, index);
    runEventsFor(0.3);
    {
      MainThreadStalls stalls;
      EventLoopTrace trace;
      QElapsedTimer clock;
      clock.start();
      backlinks.load(hub, index);
      runEventsUntil(shown, 120);
      openSeconds = clock.nsecsElapsed() / 1e9;
      if (stalls.longestMilliseconds() >= opened)
        heldEvents()["backlinks gap " + std::to_string(notes)] = trace.describeLongestGap(stalls.ticker(), 4);
      opened = std::max(opened, stalls.longestMilliseconds());
    }
    runEventsFor(0.3);
    {
      MainThreadStalls stalls;
      const int generation = index.generation();
      QFile file(hub);
      if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write("# Hub\n\nWhere the notes meet.\n");
      file.close();
      runEventsUntil([&] { return index.generation() > generation && shown(); }, 60);
      runEventsFor(0.5);
      saved = std::max(saved, stalls.longestMilliseconds());
    }
  }
  state.counters["open_stall_ms"] = opened;
  state.counters["shown_s"] = openSeconds;
  state.counters["save_stall_ms"] = saved;
  state.counters["backlinks"] = double(backlinks.results().size());
  state.counters["documents"] = double(index.files().size());
}

// One note made, then removed, by another program in an expanded folder of
// `entries` notes shown in a watching session's sidebar: the main thread's
// CPU from the change until the row has come (or gone), idle use taken
// off, and the longest main-thread gap meanwhile.
void sidebarOutsideChange(benchmark::State& state, int entries) {
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/norvel-sidebar-XXXXXX"));
  const QString root = platform::paths::canonical(folder.path());
  const QString big = root + QStringLiteral("/Big");
  QDir().mkpath(big);
  for (int i = 0; i < entries; ++i) {
    QFile file(big + QStringLiteral("/Note %1.md").arg(i, 5, 10, QLatin1Char('0')));
    if (file.open(QIODevice::WriteOnly)) file.write("# A note\n");
  }
  WorkspaceSession session(root, WorkspaceFileOperations(), true);
  WorkspaceSidebar sidebar(session, std::nullopt, nullptr);
  sidebar.resize(260, 900);
  sidebar.show();
  WorkspaceSidebarController& controller = sidebar.controller();
  controller.outlineView->expand(controller.rowOfURL(big).value_or(QModelIndex()));
  const auto rows = [&] {
    const auto at = controller.rowOfURL(big);
    return at ? controller.model().rowCount(*at) : -1;
  };
  runEventsUntil([&] { return rows() == entries; }, 10);
  runEventsFor(1.0);
  const QString outside = big + QStringLiteral("/Outside.md");
  // Makes or removes the note and waits for the sidebar and what follows.
  const auto change = [&](bool make) {
    if (make) {
      QFile file(outside);
      if (file.open(QIODevice::WriteOnly)) file.write("# Outside\n");
    } else {
      QFile::remove(outside);
    }
    runEventsUntil([&] { return rows() == entries + (make ? 1 : 0); }, 10);
    runEventsFor(0.5);
  };
  const double idleRate = idleThreadCpuRate();
  std::vector<double> cpus;
  double longest = 0;
  for (auto _ : state) {
    for (const bool make : {true, false}) {
      QElapsedTimer clock;
      clock.start();
      const double start = threadCpuSeconds();
      change(make);
      cpus.push_back(threadCpuSeconds() - start - idleRate * double(clock.nsecsElapsed()) / 1e9);
    }
    for (const bool make : {true, false}) {
      MainThreadStalls stalls;
      EventLoopTrace trace;
      change(make);
      if (stalls.longestMilliseconds() >= longest) {
        heldEvents()["sidebar change"] = trace.describe(4);
        heldEvents()["sidebar change gap"] = trace.describeLongestGap(stalls.ticker(), 4);
      }
      longest = std::max(longest, stalls.longestMilliseconds());
    }
  }
  std::sort(cpus.begin(), cpus.end());
  state.counters["main_cpu_ms"] = cpus.empty() ? 0 : std::max(cpus[cpus.size() / 2], 0.0) * 1e3;
  state.counters["worst_main_cpu_ms"] = cpus.empty() ? 0 : std::max(cpus.back(), 0.0) * 1e3;
  state.counters["stall_ms"] = longest;
  state.counters["entries"] = entries;
}

// A folder of `gathered` notes in a folder of `notes` renamed from a
// watching session's sidebar, where it is expanded, while a document index
// follows the folder and the hub's backlinks are open, as in a workspace
// window; then renamed back. From the Return that ends the rename: when
// the new name shows, the longest main-thread gap and the main thread's
// CPU (idle use taken off) until the index, the backlinks and the sidebar
// have followed.
void folderRename(benchmark::State& state, int notes, int gathered) {
  const NoteFolder& folder = noteFolder(notes, gathered);
  const QString root = platform::paths::canonical(folder.root);
  WorkspaceSession session(root, WorkspaceFileOperations(), true);
  WorkspaceSidebar sidebar(session, std::nullopt, nullptr);
  sidebar.resize(260, 900);
  sidebar.show();
  WorkspaceSidebarController& controller = sidebar.controller();
  DocumentIndex index;
  BacklinksModel backlinks;
  const QString hub = root + QStringLiteral("/%1.md").arg(QLatin1String(NoteFolder::hubName));
  std::pair<WikiNameSet, int> wikiNames;
  QObject::connect(&index, &platform::ObservableObject::didChange, &index, [&](const QString& property) {
    if (property == u"generation" || (property == u"isRefreshing" && index.isRefreshing())) backlinks.load(hub, index);
    if (property == u"generation") wikiNames = index.wikiResolver();
  });
  index.watch(root, DocumentIndex::workspaceLimit);
  runEventsUntil([&] { return index.generation() > 0 && !index.isRefreshing() && !backlinks.isLoading(); }, 300);
  const QStringList names{QLatin1String(NoteFolder::gatheredFolderName), QStringLiteral("Gathered renamed")};
  int current = 0;
  const auto url = [&](int name) { return root + u'/' + names[name]; };
  const auto rows = [&](int name) {
    const auto at = controller.rowOfURL(url(name));
    return at ? controller.model().rowCount(*at) : -1;
  };
  controller.outlineView->expand(controller.rowOfURL(url(current)).value_or(QModelIndex()));
  runEventsUntil([&] { return rows(current) == gathered; }, 30);
  runEventsFor(1.0);
  const double idleRate = idleThreadCpuRate();
  // Starts the rename in place and types the other name.
  const auto begin = [&]() -> QLineEdit* {
    controller.beginRename(url(current), false);
    const auto row = controller.rowOfURL(url(current));
    auto* field = row ? qobject_cast<QLineEdit*>(controller.outlineView->indexWidget(*row)) : nullptr;
    if (field) field->setText(names[1 - current]);
    runEventsFor(0.3);
    return controller.renaming ? field : nullptr;
  };
  double shownSeconds = 0;
  bool renamed = true;
  std::vector<double> cpus;
  double longest = 0;
  for (auto _ : state) {
    QLineEdit* field = begin();
    if (!field) {
      renamed = false;
      break;
    }
    const int next = 1 - current;
    const int generation = index.generation();
    MainThreadStalls stalls;
    EventLoopTrace trace;
    QElapsedTimer clock;
    clock.start();
    const double start = threadCpuSeconds();
    // Return, as an event; then everything that follows.
    QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    runEventsUntil([&] { return controller.rowOfURL(url(next)).has_value(); }, 30);
    shownSeconds = std::max(shownSeconds, clock.nsecsElapsed() / 1e9);
    runEventsUntil(
        [&] {
          return index.generation() > generation && !index.isRefreshing() && !backlinks.isLoading() &&
                 rows(next) == gathered;
        },
        60);
    runEventsFor(1.0);
    // The stall timer's own ticks are in it, as in an idle second.
    cpus.push_back(threadCpuSeconds() - start - idleRate * double(clock.nsecsElapsed()) / 1e9);
    if (stalls.longestMilliseconds() >= longest) {
      heldEvents()["folder rename"] = trace.describe(4);
      heldEvents()["folder rename gap"] = trace.describeLongestGap(stalls.ticker(), 4);
    }
    longest = std::max(longest, stalls.longestMilliseconds());
    renamed = renamed && rows(next) == gathered && QFileInfo(url(next)).isDir();
    current = next;
  }
  // Leaves the folder as it was made for the other benchmarks.
  if (current != 0) QDir(root).rename(names[current], names[0]);
  std::sort(cpus.begin(), cpus.end());
  state.counters["stall_ms"] = longest;
  state.counters["main_cpu_ms"] = cpus.empty() ? 0 : std::max(cpus[cpus.size() / 2], 0.0) * 1e3;
  state.counters["shown_s"] = shownSeconds;
  state.counters["renamed"] = renamed ? 1 : 0;
  state.counters["gathered"] = gathered;
}

// A note with `linking` backlinks opened in a backlinks panel the size the
// side column gives it, in a folder of only those notes: the longest
// main-thread gap until the first rows show, then while the list is walked
// to its end from the keyboard (the rest of the rows coming as it goes)
// and the column is made wider.
void backlinksPanel(benchmark::State& state, int linking) {
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/norvel-backlinks-XXXXXX"));
  const QDir root(folder.path());
  const auto write = [&](const QString& name, const QByteArray& text) {
    QFile file(root.filePath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(text);
  };
  write(QStringLiteral("Hub.md"), "# Hub\n");
  for (int i = 0; i < linking; ++i) {
    write(QStringLiteral("Note %1.md").arg(i, 5, 10, QLatin1Char('0')),
          "A line that links to the [[Hub]] with words enough to wrap in the column (" + QByteArray::number(i) +
              ").\n\nAnd [[Hub|back]] again.\n");
  }
  DocumentIndex index;
  BacklinksModel backlinks;
  const auto suite = platform::UserDefaults::inMemory();
  CurrentTheme theme(suite.get());
  BacklinksPanel panel(backlinks, {}, &theme);
  panel.setMaximumHeight(280);
  panel.resize(240, 280);
  panel.show();
  index.watch(folder.path(), DocumentIndex::workspaceLimit);
  runEventsUntil([&] { return index.generation() > 0 && !index.isRefreshing(); }, 120);
  const QString hub = root.filePath(QStringLiteral("Hub.md"));
  BacklinksList& list = *panel.list();
  const auto shown = [&] { return !backlinks.isLoading() && panel.isShowing() && list.isLaidOut(); };
  double opened = 0, walked = 0, widened = 0, openSeconds = 0;
  for (auto _ : state) {
    backlinks.load(std::nullopt, index);
    panel.resize(240, 280);
    runEventsFor(0.3);
    {
      MainThreadStalls stalls;
      EventLoopTrace trace;
      QElapsedTimer clock;
      clock.start();
      backlinks.load(hub, index);
      runEventsUntil(shown, 60);
      openSeconds = clock.nsecsElapsed() / 1e9;
      runEventsFor(0.1);
      if (stalls.longestMilliseconds() >= opened)
        heldEvents()["backlinks panel gap " + std::to_string(linking)] = trace.describeLongestGap(stalls.ticker(), 4);
      opened = std::max(opened, stalls.longestMilliseconds());
    }
    {
      MainThreadStalls stalls;
      for (int presses = 0; presses < 1000 && !panel.isComplete(); ++presses) {
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QCoreApplication::sendEvent(&list, &end);
        runEventsFor(0.02);
      }
      runEventsFor(0.1);
      walked = std::max(walked, stalls.longestMilliseconds());
    }
    {
      MainThreadStalls stalls;
      panel.resize(320, 280);
      runEventsUntil([&] { return list.isLaidOut(); }, 10);
      runEventsFor(0.1);
      widened = std::max(widened, stalls.longestMilliseconds());
    }
  }
  state.counters["open_stall_ms"] = opened;
  state.counters["end_stall_ms"] = walked;
  state.counters["wider_stall_ms"] = widened;
  state.counters["shown_s"] = openSeconds;
  state.counters["backlinks"] = double(backlinks.results().size());
  state.counters["complete"] = panel.isComplete() ? 1 : 0;
}

// Open Quickly over every note of the folder: a query typed a letter every
// 50 ms into the shown panel, then the last ranking waited for; the longest
// main-thread gap, and whether the note sorted last is found.
void quickOpenTyping(benchmark::State& state, int notes) {
  const NoteFolder& folder = noteFolder(notes);
  QuickOpenModel model([root = folder.root] { return Workspace::documents(root, Workspace::noLimit); },
                       [](const QString&) {});
  const auto suite = platform::UserDefaults::inMemory();
  CurrentTheme theme(suite.get());
  QuickOpenPanel panel(model, &theme);
  panel.show();
  const QString query = QString::fromLatin1(NoteFolder::hubName).toLower();
  double longest = 0;
  bool hubFound = false;
  for (auto _ : state) {
    model.close();
    model.show();
    runEventsUntil([&] { return !model.isLoading(); }, 120);
    runEventsFor(0.2);
    MainThreadStalls stalls;
    EventLoopTrace trace;
    for (qsizetype typed = 1; typed <= query.size(); ++typed) {
      model.setQuery(query.left(typed));
      runEventsFor(0.05);
    }
    runEventsUntil([&] { return !model.isRanking(); }, 10);
    runEventsFor(0.05);
    if (stalls.longestMilliseconds() >= longest)
      heldEvents()["quick open gap " + std::to_string(notes)] = trace.describeLongestGap(stalls.ticker(), 4);
    longest = std::max(longest, stalls.longestMilliseconds());
    hubFound = !model.matches().isEmpty() && model.matches().first().file.name() == QLatin1String(NoteFolder::hubName);
  }
  state.counters["stall_ms"] = longest;
  state.counters["hub_found"] = hubFound ? 1 : 0;
}

std::optional<RunResult> found(const std::map<std::string, RunResult>& results, const std::string& name) {
  const auto at = results.find(name);
  if (at == results.end()) return std::nullopt;
  return at->second;
}

const char* met(bool ok) { return ok ? "met" : "MISSED"; }

}  // namespace

void registerWorkspaceBenchmarks() {
  // Five characters that match by name and by path, spread out.
  benchmark::RegisterBenchmark("quickopen/rank/20000/five", rank, "mtnps")->Unit(benchmark::kMillisecond);
  // One character: nearly everything matches and ties are many.
  benchmark::RegisterBenchmark("quickopen/rank/20000/one", rank, "e")->Unit(benchmark::kMillisecond);
  for (const auto& [name, word] : {std::pair{"frequent", NoteFolder::frequentWord}, {"rare", NoteFolder::rareWord}}) {
    benchmark::RegisterBenchmark((std::string("workspace/search/20000/") + name).c_str(), folderSearch, word)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark((std::string("workspace/ripgrep/20000/") + name).c_str(), ripgrep, word)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5);
  }
  benchmark::RegisterBenchmark("workspace/wiki-names/insert-shared/qset", wikiNameInsert<QSet<QString>>)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("workspace/wiki-names/insert-shared/shared-parts", wikiNameInsert<WikiNameSet>)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("workspace/list/20000", listing)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark("workspace/read-all/20000", readAll)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("workspace/search-stall/20000", searchStall)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("workspace/outside-change/20000", outsideChange)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("workspace/sidebar-outside-change/2000", sidebarOutsideChange, 2000)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("workspace/folder-rename/20000/5000", folderRename, folderNotes, 5000)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(4);
  for (const int linking : {1000, 5000}) {
    benchmark::RegisterBenchmark(("workspace/backlinks-panel/" + std::to_string(linking)).c_str(), backlinksPanel,
                                 linking)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  }
  for (const int notes : {folderNotes, largeFolderNotes}) {
    const std::string size = std::to_string(notes);
    benchmark::RegisterBenchmark(("workspace/backlinks-stall/" + size).c_str(), backlinksStall, notes)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark(("workspace/quickopen-typing/" + size).c_str(), quickOpenTyping, notes)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  }
}

void printWorkspaceSummary(const std::map<std::string, RunResult>& results) {
  const auto frequent = found(results, "workspace/search/20000/frequent");
  const auto rare = found(results, "workspace/search/20000/rare");
  if (!frequent && !rare && !found(results, "workspace/search-stall/20000") &&
      !found(results, "workspace/outside-change/20000") && !found(results, "workspace/wiki-names/insert-shared/qset"))
    return;
  const auto rgFrequent = found(results, "workspace/ripgrep/20000/frequent");
  const auto rgRare = found(results, "workspace/ripgrep/20000/rare");
  const auto read = found(results, "workspace/read-all/20000");
  const auto list = found(results, "workspace/list/20000");
  const auto stall = found(results, "workspace/search-stall/20000");
  const auto change = found(results, "workspace/outside-change/20000");
  std::printf("workspace of %d notes\n", folderNotes + 1);
  const auto line = [&](const char* word, const std::optional<RunResult>& ours, const std::optional<RunResult>& rg) {
    if (!ours) return;
    std::printf("  folder search, %s word: %.0f ms", word, ours->seconds * 1e3);
    if (rg) std::printf(", ripgrep %.0f ms (%.1fx)", rg->seconds * 1e3, ours->seconds / rg->seconds);
    if (read) std::printf(", one thread reading every file %.0f ms", read->seconds * 1e3);
    std::printf("\n");
  };
  if (list) std::printf("  listing the documents: %.0f ms\n", list->seconds * 1e3);
  const auto namesWhole = found(results, "workspace/wiki-names/insert-shared/qset");
  const auto namesShared = found(results, "workspace/wiki-names/insert-shared/shared-parts");
  if (namesWhole && namesShared) {
    std::printf("  one name added to 40,000 held elsewhere too: %.1f us (one whole set: %.0f us)\n",
                namesShared->seconds * 1e6, namesWhole->seconds * 1e6);
  }
  line("frequent", frequent, rgFrequent);
  line("rare", rare, rgRare);
  if (stall) {
    std::printf(
        "  search shown in the list: %.2f s, main thread CPU %.0f ms, longest main thread stall %.1f ms (%.1f ms "
        "idle)\n",
        stall->counters.at("shown_s"), stall->counters.at("main_cpu_ms"), stall->counters.at("stall_ms"),
        stall->counters.at("idle_stall_ms"));
    if (const QString& held = heldEvents()["search"]; !held.isEmpty())
      std::printf("    longest events: %s\n", qPrintable(held));
    if (const QString& gap = heldEvents()["search gap"]; !gap.isEmpty())
      std::printf("    longest stall: %s\n", qPrintable(gap));
  }
  if (change) {
    std::printf(
        "  one outside change: %.1f ms of CPU (median), longest main thread stall %.1f ms (%0.f backlinks shown)\n",
        change->counters.at("cpu_ms"), change->counters.at("stall_ms"), change->counters.at("backlinks"));
    if (const QString& held = heldEvents()["change"]; !held.isEmpty())
      std::printf("    longest events: %s\n", qPrintable(held));
    if (const QString& gap = heldEvents()["change gap"]; !gap.isEmpty())
      std::printf("    longest stall: %s\n", qPrintable(gap));
  }
}

void printWorkspaceTargets(const std::map<std::string, RunResult>& results) {
  if (const auto sidebar = found(results, "workspace/sidebar-outside-change/2000")) {
    const double cpu = sidebar->counters.at("main_cpu_ms");
    std::printf(
        "  one outside change in an expanded folder of %.0f entries: %.1f ms of main thread CPU (median, worst "
        "%.1f ms), longest main thread gap %.1f ms; under 20 ms %s\n",
        sidebar->counters.at("entries"), cpu, sidebar->counters.at("worst_main_cpu_ms"),
        sidebar->counters.at("stall_ms"), met(cpu < 20));
    if (const QString& held = heldEvents()["sidebar change"]; !held.isEmpty())
      std::printf("    longest events: %s\n", qPrintable(held));
    if (const QString& gap = heldEvents()["sidebar change gap"]; !gap.isEmpty())
      std::printf("    longest stall: %s\n", qPrintable(gap));
  }
  if (const auto rename = found(results, "workspace/folder-rename/20000/5000")) {
    const double stall = rename->counters.at("stall_ms");
    std::printf(
        "  a folder of %.0f notes renamed from the sidebar in %d: new name shown in %.2f s, %.0f ms of main thread "
        "CPU (median), longest main thread gap %.1f ms (%s); under 50 ms %s\n",
        rename->counters.at("gathered"), folderNotes + 1, rename->counters.at("shown_s"),
        rename->counters.at("main_cpu_ms"), stall, rename->counters.at("renamed") > 0 ? "renamed" : "NOT renamed",
        met(stall < 50));
    if (const QString& held = heldEvents()["folder rename"]; !held.isEmpty())
      std::printf("    longest events: %s\n", qPrintable(held));
    if (const QString& gap = heldEvents()["folder rename gap"]; !gap.isEmpty())
      std::printf("    longest stall: %s\n", qPrintable(gap));
  }
  for (const int linking : {1000, 5000}) {
    const std::string size = std::to_string(linking);
    if (const auto panel = found(results, "workspace/backlinks-panel/" + size)) {
      const double open = panel->counters.at("open_stall_ms");
      const double end = panel->counters.at("end_stall_ms");
      const double wider = panel->counters.at("wider_stall_ms");
      std::printf(
          "  backlinks panel with %.0f backlinks: first rows in %.2f s, longest main thread gap %.1f ms opening, "
          "%.1f ms walking to the end (%s), %.1f ms widening; under 50 ms %s\n",
          panel->counters.at("backlinks"), panel->counters.at("shown_s"), open, end,
          panel->counters.at("complete") > 0 ? "every row reached" : "the end NOT reached", wider,
          met(open < 50 && end < 50 && wider < 50));
      if (const QString& gap = heldEvents()["backlinks panel gap " + size]; !gap.isEmpty())
        std::printf("    longest stall: %s\n", qPrintable(gap));
    }
  }
  for (const int notes : {folderNotes, largeFolderNotes}) {
    const std::string size = std::to_string(notes);
    if (const auto backlinks = found(results, "workspace/backlinks-stall/" + size)) {
      const double open = backlinks->counters.at("open_stall_ms");
      const double save = backlinks->counters.at("save_stall_ms");
      std::printf(
          "  %d notes: the hub's %.0f backlinks (of %.0f notes) shown in %.2f s, longest main thread gap "
          "%.1f ms opening, %.1f ms on a save; under 50 ms %s\n",
          notes + 1, backlinks->counters.at("backlinks"), backlinks->counters.at("documents"),
          backlinks->counters.at("shown_s"), open, save, met(open < 50 && save < 50));
      if (const QString& gap = heldEvents()["backlinks gap " + size]; !gap.isEmpty())
        std::printf("    longest stall: %s\n", qPrintable(gap));
    }
    if (const auto typing = found(results, "workspace/quickopen-typing/" + size)) {
      const double stall = typing->counters.at("stall_ms");
      std::printf(
          "  %d notes: Open Quickly letters, longest main thread gap %.1f ms, under 33 ms %s; the hub "
          "sorted last found %s\n",
          notes + 1, stall, met(stall < 33), met(typing->counters.at("hub_found") > 0));
      if (const QString& gap = heldEvents()["quick open gap " + size]; !gap.isEmpty())
        std::printf("    longest stall: %s\n", qPrintable(gap));
    }
  }
  for (const char* word : {"frequent", "rare"}) {
    const auto ours = found(results, std::string("workspace/search/20000/") + word);
    const auto rg = found(results, std::string("workspace/ripgrep/20000/") + word);
    if (!ours || !rg) continue;
    std::printf("  folder search for a %s word within 2x ripgrep: %.1fx %s\n", word, ours->seconds / rg->seconds,
                met(ours->seconds <= 2 * rg->seconds));
  }
  if (const auto stall = found(results, "workspace/search-stall/20000")) {
    std::printf("  main thread stall during a folder search under 16 ms: %.1f ms %s\n", stall->counters.at("stall_ms"),
                met(stall->counters.at("stall_ms") < 16));
  }
  if (const auto change = found(results, "workspace/outside-change/20000")) {
    std::printf("  one outside change under 20 ms of CPU: %.1f ms %s\n", change->counters.at("cpu_ms"),
                met(change->counters.at("cpu_ms") < 20));
  }
}

}  // namespace nv::bench
