// SPDX-License-Identifier: GPL-3.0-or-later
#include "PaneBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QKeyEvent>
#include <algorithm>
#include <vector>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "BenchTexts.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/SceneWindow.h"
#include "tests/support/EditorPaneHost.h"

// Under callgrind (valgrind --tool=callgrind --instr-atstart=no), only the
// keys are counted, not the opening of the note.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// These are requests to a running callgrind and do next to nothing in an ordinary run. Without the
// header both names expand to nothing, so the benchmark builds either way.
#define NORVEL_PANE_COUNT_START CALLGRIND_START_INSTRUMENTATION
#define NORVEL_PANE_COUNT_STOP CALLGRIND_STOP_INSTRUMENTATION
#else
#define NORVEL_PANE_COUNT_START
#define NORVEL_PANE_COUNT_STOP
#endif

namespace nv::bench {

namespace {

constexpr int paneKeyCount = 300;

// NORVEL_PANE_KEYS=N types N keys instead, for a run under callgrind.
int paneKeys() {
  // An unset or non-numeric variable leaves `ok` false; that, zero and negative numbers all fall
  // back to the default.
  bool ok = false;
  const int keys = qEnvironmentVariableIntValue("NORVEL_PANE_KEYS", &ok);
  return ok && keys > 0 ? keys : paneKeyCount;
}

double panePercentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  return samples[std::min(samples.size() - 1, std::size_t(fraction * double(samples.size())))];
}

void paneRegisterFonts() {
  // A file that is absent only makes addApplicationFont return -1, so the run goes on with the
  // fonts the system has.
  for (const char* path :
       {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"})
    QFontDatabase::addApplicationFont(QString::fromLatin1(path));
}

// Runs the event loop until nothing is left for this turn: the pane's
// evaluation ran and the editor wrote its text back.
void paneRunUntilIdle(const MarkdownEditorPane& pane, const QString& hostText, const NativeTextView& view) {
  // The loop turns at least once and gives up after about five seconds. The write-back is
  // recognised by length alone: `hostText` is a reference, so each turn compares its current size
  // with the view's.
  QElapsedTimer guard;
  guard.start();
  do {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  } while ((pane.isEvaluationScheduled() || hostText.size() != view.textStorage().length()) && guard.elapsed() < 5000);
}

// Opens the note in a real window, waits for the editor and its styling to settle, then sends one
// key per iteration. Each key yields two times from the same clock: to the first finished paint,
// and to an idle event loop.
void paneKeystrokeBenchmark(benchmark::State& state, const BenchText* source) {
  paneRegisterFonts();
  testing::EditorPaneHost host(source->text);
  host.look->set(QStringLiteral("kinari"), QStringLiteral("editorTheme"));
  if (!host.listFolder()) state.SkipWithError("the folder could not be listed");
  auto* window = new platform::SceneWindow(QStringLiteral("document"), QSize(960, 720));
  auto* pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
  window->setContentWidget(pane);
  window->makeKeyAndOrderFront();
  // A long note's editor is made after the window's first frame.
  testwait::until([&] { return pane->coordinator() && pane->coordinator()->textView(); }, 60000);
  // Fetched again after the wait, which can also end by timeout; either pointer may then still be
  // null.
  NativeTextViewCoordinator* coordinator = pane->coordinator();
  NativeTextView* view = coordinator ? coordinator->textView() : nullptr;
  if (!view) {
    state.SkipWithError("the pane made no editor");
    delete window;
    return;
  }
  // The initial formatting and the deferred styling first.
  testwait::until(
      [&] {
        return coordinator->didInitialFormatting && coordinator->deferredStyle.isEmpty() &&
               !coordinator->isDeferredStylingScheduled;
      },
      180000);
  view->setFocus();
  testwait::run(100);
  // The caret goes to the middle of what is visible, so the typed keys change text on screen and
  // cause a paint. A negative index is raised to 0.
  const qsizetype caret = view->characterIndexAtPoint(QPointF(view->visibleRect().center()));
  view->setSelectedRange(platform::Range(std::max<qsizetype>(caret, 0), 0));
  testwait::run(50);

  bool painted = false;
  QElapsedTimer clock;
  qint64 paintedAt = 0;
  // Only the first paint after a key sets the time; later ones return early until `painted` is
  // cleared again. The lambda captures locals by reference, so it must not be called after this
  // function ends.
  QObject::connect(view, &platform::TextView::paintFinished, view, [&] {
    if (painted) return;
    painted = true;
    paintedAt = clock.nsecsElapsed();
  });
  std::vector<double> toPaint, toIdle;
  toPaint.reserve(std::size_t(paneKeys()));
  toIdle.reserve(std::size_t(paneKeys()));
  int index = 0;
  for (auto _ : state) {
    // Every tenth key is a Backspace. Of 300 keys, 270 type a letter and 30 delete one, so the
    // note grows by 240 characters.
    const bool backspace = ++index % 10 == 0;
    const int key = backspace ? Qt::Key_Backspace : Qt::Key_E;
    const QString typed = backspace ? QString() : QStringLiteral("e");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
    // Cleared before the clock starts and the key is sent, so a paint from the previous key can't
    // stand for this one.
    painted = false;
    clock.start();
    NORVEL_PANE_COUNT_START;
    // sendEvent delivers directly and returns when the event is handled, so both events can live
    // on the stack.
    QApplication::sendEvent(view, &press);
    QApplication::sendEvent(view, &release);
    while (!painted && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents);
    const double paintSeconds = double(paintedAt) * 1e-9;
    // The next key waits for this, so work left by one key isn't charged to the following one. The
    // instruction count covers this stretch too.
    paneRunUntilIdle(*pane, host.text, *view);
    NORVEL_PANE_COUNT_STOP;
    // The clock has run since the key was sent, so the idle time includes the time to paint.
    toIdle.push_back(double(clock.nsecsElapsed()) * 1e-9);
    toPaint.push_back(paintSeconds);
    // The library's own time column shows the paint time only; idle times appear just in the
    // counters.
    state.SetIterationTime(paintSeconds);
  }
  state.counters["median_ms"] = panePercentile(toPaint, 0.5) * 1e3;
  state.counters["p99_ms"] = panePercentile(toPaint, 0.99) * 1e3;
  state.counters["idle_median_ms"] = panePercentile(toIdle, 0.5) * 1e3;
  state.counters["idle_p99_ms"] = panePercentile(toIdle, 0.99) * 1e3;
  delete window;
  // Lets events left by closing the window run before another benchmark starts.
  QCoreApplication::processEvents();
}

}  // namespace

void registerPaneBenchmarks() {
  // The key count is read here for the iterations and again in the benchmark to reserve its
  // samples.
  benchmark::RegisterBenchmark("pane/keystroke-to-paint/10MB", paneKeystrokeBenchmark, &benchTexts().large)
      ->UseManualTime()
      ->Iterations(paneKeys())
      ->Unit(benchmark::kMillisecond);
}

}  // namespace nv::bench
