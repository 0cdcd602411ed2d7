// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuickOpenReturnBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/find/QuickOpenOverlay.h"
#include "App/find/QuickOpenPanel.h"
#include "App/notes/DocumentIndex.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceFileOperations.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "EventLoopTrace.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "NoteFolder.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"

namespace nv::bench {

namespace {

constexpr int folderNotes = 20000;
constexpr int largeFolderNotes = 100000;
// A row counts as met only if all three of its gaps, letters, hub and nested note, are strictly
// below this.
constexpr double targetMilliseconds = 33;

// What held the main thread longest, per row and note, for the summary.
std::map<std::string, QString>& longestGaps() {
  // Filled by quickOpenReturn and read by printQuickOpenReturnTargets, under keys made of a prefix
  // and the folder size, such as "hub 20000". Both sides must spell the prefix alike, its trailing
  // space included.
  static std::map<std::string, QString> gaps;
  return gaps;
}

QString fileText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A workspace window on the folder as the application makes one: a
// watching session, its content in a scene window, in-memory settings.
class WorkspaceWindow {
 public:
  explicit WorkspaceWindow(const QString& root)
      : session_(WorkspaceWindows::share(new WorkspaceSession(root, WorkspaceFileOperations(), true))) {
    session_->saveDelay = 3600;
    window_ = new platform::SceneWindow(QStringLiteral("workspace"), QSize(1200, 800));
    WorkspaceContent::Inputs inputs;
    inputs.session = session_;
    inputs.identity = QUuid::createUuid();
    inputs.savedGroup = Binding<QString>::to(group_);
    inputs.savedDocument = Binding<QString>::to(document_);
    inputs.savedExpanded = Binding<QString>::to(expanded_);
    inputs.savedPosition = Binding<QString>::to(position_);
    content_ = new WorkspaceContent(inputs, {standard_.get(), appearance_.get()});
    window_->setContentWidget(content_);
    window_->makeKeyAndOrderFront();
    if (platform::WindowFrame* frame = window_->frame()) frame->resize(1200, 800);
  }
  ~WorkspaceWindow() {
    // The window goes first, while the session, settings and strings its content was given are
    // still alive. The events run afterwards let work already queued finish before those members
    // are destroyed.
    delete window_;
    session_.reset();
    runEventsFor(0.1);
  }
  // The destructor deletes the raw `window_`, so a copy would delete the same window a second
  // time.
  WorkspaceWindow(const WorkspaceWindow&) = delete;
  WorkspaceWindow& operator=(const WorkspaceWindow&) = delete;

  WorkspaceContent& content() const { return *content_; }

  // The editor of the open note, once made.
  NativeTextView* textView() const {
    // Null while the pane is missing or hidden or has no coordinator yet, so callers must test the
    // result on every call.
    WorkspaceDocumentPane* pane = content_->documentPane();
    if (!pane || !pane->isVisible()) return nullptr;
    NativeTextViewCoordinator* coordinator = pane->editor().coordinator();
    return coordinator ? coordinator->textView() : nullptr;
  }
  // The note at `path` is open and its editor shows `text`.
  bool shows(const QString& path, const QString& text) const {
    // The path alone is not enough, as the pane can name the new document before its editor holds
    // the text; the whole string is compared too.
    WorkspaceDocumentPane* pane = content_->documentPane();
    if (!pane || !pane->inputs().document || pane->inputs().document->url() != path) return false;
    const NativeTextView* view = textView();
    return view && view->isVisible() && view->string() == text;
  }

 private:
  // The settings and strings are declared before the session and so outlive it, since members are
  // destroyed in reverse order.
  std::unique_ptr<platform::UserDefaults> standard_ = platform::UserDefaults::inMemory();
  std::unique_ptr<platform::UserDefaults> appearance_ = platform::UserDefaults::inMemory();
  QString group_, document_, expanded_, position_;
  std::shared_ptr<WorkspaceSession> session_;
  platform::SceneWindow* window_ = nullptr;
  WorkspaceContent* content_ = nullptr;
};

struct Returned {
  double longestMilliseconds = 0;
  // While the query was typed, a key every 50 ms into the palette's field.
  double lettersMilliseconds = 0;
  // From posting Return until the wait sees the target's text in a visible editor; the settling
  // time after that is left out, though the gap includes it.
  double shownSeconds = 0;
  bool focused = false;
  QString gap;
  QString lettersGap;
};

// From another note, Open Quickly shown, `query` typed into its field a key
// every 50 ms (the longest main-thread gap meanwhile), and once `target`
// ranks first, Return in the field: the longest main-thread gap until its
// editor shows its text and a little after.
std::optional<Returned> openByReturn(WorkspaceWindow& window, const QString& from, const QString& query,
                                     const QString& target) {
  WorkspaceContent& content = window.content();
  const QString fromText = fileText(from);
  content.open(from);
  content.scheduleEvaluation();
  // Every wait has a limit in seconds. One that runs out here gives no result, which the caller
  // turns into a skipped benchmark.
  if (!runEventsUntil([&] { return window.shows(from, fromText); }, 60)) return std::nullopt;
  runEventsFor(0.3);
  QuickOpenModel& quickOpen = content.quickOpen();
  quickOpen.show();
  // Loading and the first ranking must be over before a key is sent, or their work would count
  // towards the letters' gap.
  if (!runEventsUntil([&] { return !quickOpen.isLoading() && !quickOpen.isRanking(); }, 120)) return std::nullopt;
  QuickOpenPanel* panel = content.quickOpenOverlay()->panel();
  QLineEdit* field = panel ? panel->field() : nullptr;
  if (!field) return std::nullopt;
  runEventsFor(0.2);
  Returned returned;
  {
    // The letters as the event loop delivers keys: the field, the ranking
    // and the list's rows, painted.
    MainThreadStalls stalls;
    // This trace and the stall counter end with the block, so the letters' gap stays apart from
    // the Return's, which is measured by a fresh pair below.
    EventLoopTrace trace;
    for (const QChar letter : query) {
      // postEvent takes ownership, so the event has to be on the heap. The key code is 0 and the
      // letter travels in the event's text. With 50 ms for each letter, "note 19999" takes at
      // least half a second.
      QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter)));
      runEventsFor(0.05);
    }
    // Whether this wait ran out is not tested here; the query and the first match are checked
    // after the block.
    runEventsUntil([&] { return !quickOpen.isRanking(); }, 10);
    runEventsFor(0.05);
    returned.lettersMilliseconds = stalls.longestMilliseconds();
    returned.lettersGap = trace.describeLongestGap(stalls.ticker(), 4);
  }
  // Return is sent only with the target ranked first; otherwise another note could open and the
  // wait below would run its full 30 seconds. isEmpty() has to come before first(), which needs an
  // element.
  if (quickOpen.query() != query || quickOpen.matches().isEmpty() || quickOpen.matches().first().file.url != target)
    return std::nullopt;
  runEventsFor(0.2);

  // Read before the clock and the stall counter start, so that loading the expected text is not
  // measured.
  const QString text = fileText(target);
  MainThreadStalls stalls;
  EventLoopTrace trace;
  QElapsedTimer clock;
  clock.start();
  // Return pressed in the palette's field, delivered as the event loop
  // delivers a key.
  QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
  if (!runEventsUntil([&] { return window.shows(target, text); }, 30)) return std::nullopt;
  returned.shownSeconds = clock.nsecsElapsed() / 1e9;
  // Work the opening left for the next turns holds up the next key too.
  runEventsFor(0.2);
  returned.longestMilliseconds = stalls.longestMilliseconds();
  // The null test matters: with no editor and no focused widget, two null pointers would compare
  // equal and count as focused.
  returned.focused = window.textView() && QApplication::focusWidget() == window.textView();
  returned.gap = trace.describeLongestGap(stalls.ticker(), 4);
  return returned;
}

void quickOpenReturn(benchmark::State& state, int notes) {
  const NoteFolder& folder = noteFolder(notes);
  const QString hub = folder.root + QStringLiteral("/%1.md").arg(QLatin1String(NoteFolder::hubName));
  // The last note, in the last of the folders; the first note to come from.
  const int last = notes - 1;
  // The folder number is padded to two digits: for 20,000 notes `last` is 19999, 19999 % 50 is 49,
  // and the path ends in "/folder 49/Note 19999.md".
  const QString nested =
      folder.root + QStringLiteral("/folder %1/Note %2.md").arg(last % 50, 2, 10, QChar(u'0')).arg(last);
  const QString first = folder.root + QStringLiteral("/folder 00/Note 0.md");
  // One window serves all iterations; making it and indexing its folder happen before the timed
  // loop.
  WorkspaceWindow window(folder.root);
  DocumentIndex& index = window.content().index();
  // The window's folder indexed, as long after it opened.
  runEventsUntil([&] { return index.generation() > 0 && !index.isRefreshing(); }, 300);
  runEventsFor(0.5);
  const std::string size = std::to_string(notes);
  double hubLongest = 0, nestedLongest = 0, lettersLongest = 0, shown = 0;
  bool focused = true;
  for (auto _ : state) {
    // Both openings start from `first`, so neither target is already on screen when Return is
    // pressed. The hub is typed in lower case, while its path keeps the name's own case.
    const auto toHub = openByReturn(window, first, QString::fromLatin1(NoteFolder::hubName).toLower(), hub);
    const auto toNested = openByReturn(window, first, QStringLiteral("note %1").arg(last), nested);
    if (!toHub || !toNested) {
      state.SkipWithError("the note was not found or not shown");
      return;
    }
    // Compared before the maximum is raised further down, so the stored description belongs to the
    // gap that is reported. With >= the first iteration always stores one, even for a gap of 0.
    if (toHub->longestMilliseconds >= hubLongest) longestGaps()["hub " + size] = toHub->gap;
    if (toNested->longestMilliseconds >= nestedLongest) longestGaps()["nested " + size] = toNested->gap;
    for (const Returned& returned : {*toHub, *toNested}) {
      if (returned.lettersMilliseconds >= lettersLongest) longestGaps()["letters " + size] = returned.lettersGap;
      // Raised inside the loop, so both queries share one figure: with 12 ms for the hub and 20 ms
      // for the nested note, 20 is kept along with its description.
      lettersLongest = std::max(lettersLongest, returned.lettersMilliseconds);
    }
    hubLongest = std::max(hubLongest, toHub->longestMilliseconds);
    nestedLongest = std::max(nestedLongest, toNested->longestMilliseconds);
    shown = std::max({shown, toHub->shownSeconds, toNested->shownSeconds});
    // One opening that ends without focus in the text makes the whole row report 0.
    focused = focused && toHub->focused && toNested->focused;
  }
  // The counters hold the worst value over all iterations, not a mean.
  state.counters["stall_ms"] = hubLongest;
  state.counters["nested_stall_ms"] = nestedLongest;
  state.counters["letters_stall_ms"] = lettersLongest;
  state.counters["shown_s"] = shown;
  state.counters["focused"] = focused ? 1 : 0;
}

}  // namespace

void registerQuickOpenReturnBenchmarks() {
  for (const int notes : {folderNotes, largeFolderNotes}) {
    // Real time is used because much of an iteration is waiting in the event loop. The row's own
    // time includes the typing pauses and settling waits, so the counters are what the summary
    // judges.
    benchmark::RegisterBenchmark(("workspace/quickopen-return/" + std::to_string(notes)).c_str(), quickOpenReturn,
                                 notes)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  }
}

void printQuickOpenReturnTargets(const std::map<std::string, RunResult>& results) {
  for (const int notes : {folderNotes, largeFolderNotes}) {
    const std::string size = std::to_string(notes);
    const auto at = results.find("workspace/quickopen-return/" + size);
    // A size that was not run, for instance because a filter left it out, is passed over.
    if (at == results.end()) continue;
    const RunResult& row = at->second;
    const double hub = row.counters.at("stall_ms");
    const double nested = row.counters.at("nested_stall_ms");
    const double letters = row.counters.at("letters_stall_ms");
    // The hub is a note beside the numbered ones, hence notes + 1: the smaller folder prints as
    // 20001.
    std::printf(
        "  %d notes (%s): Open Quickly letters, longest main thread gap %.1f ms; Return, %.1f ms (the hub), "
        "%.1f ms (a note in a folder), shown in %.2f s at most, focus in the text %s; under %.0f ms %s\n",
        notes + 1, qPrintable(QGuiApplication::platformName()), letters, hub, nested, row.counters.at("shown_s"),
        row.counters.at("focused") > 0 ? "yes" : "NO", targetMilliseconds,
        letters < targetMilliseconds && hub < targetMilliseconds && nested < targetMilliseconds ? "met" : "MISSED");
    for (const auto& [which, named] : {std::pair{"letters ", "the letters"}, std::pair{"hub ", "the hub"},
                                       std::pair{"nested ", "the nested note"}}) {
      // operator[] adds an empty string for a key that was never stored, and the isEmpty() test
      // keeps such an entry from being printed.
      if (const QString& gap = longestGaps()[which + size]; !gap.isEmpty())
        std::printf("    longest stall (%s): %s\n", named, qPrintable(gap));
    }
  }
}

}  // namespace nv::bench
