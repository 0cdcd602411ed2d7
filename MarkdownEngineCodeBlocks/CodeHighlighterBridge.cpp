// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineCodeBlocks/CodeHighlighterBridge.h"

#include <QApplication>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <latch>
#include <mutex>
#include <utility>

#include "MarkdownEngineCodeBlocks/TokenHighlightRenderer.h"
#include "Platform/graphics/FontFamilies.h"
#include "Platform/runtime/BoundedCache.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/LockedValue.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/ThreadTime.h"
#include "Platform/runtime/WorkQueue.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::AttributedString;
using platform::Color;

namespace {

// Both caches take these limits, and every entry is stored with its code length as cost, so
// entries averaging more than about 7,800 characters reach the cost limit before the count of 256.
constexpr qsizetype cacheCountLimit = 256;
constexpr qint64 cacheCostLimit = 2'000'000;

// A language name as the results are kept under it; empty for none.
QString keyOfLanguage(const std::optional<QString>& language) {
  // Lower-casing and trimming make " Python " and "python" one key, so they share cached results
  // and one entry in the language sets.
  return language ? platform::textutil::trimmedTabsAndSpaceSeparators(language->toLower()).toString() : QString();
}

class TokenRenderer final : public CodeHighlighterBridge::Renderer {
 public:
  explicit TokenRenderer(TokenHighlightRenderer renderer) : renderer_(std::move(renderer)) {}
  bool useTheme(const QString& theme) override {
    // The palette is built before the renderer is touched, so a theme that cannot be made returns
    // false and leaves the colours in use as they were.
    std::optional<TokenCSSPalette> palette = TokenCSSPalette::make(theme, renderer_.bundle());
    if (!palette) return false;
    renderer_.setPalette(std::move(*palette));
    return true;
  }
  std::optional<AttributedString> highlight(const QString& code, const std::optional<QString>& language) override {
    return renderer_.highlight(code, language);
  }

 private:
  TokenHighlightRenderer renderer_;
};

}  // namespace

// One highlighting job with everything it needs by value, so it can wait in a queue or cross
// threads after the request has returned. Both the serial queue and the main thread's deferred
// list use it. `theme` lets a late job be recognised as stale, and `language` is already
// normalised, with no value meaning that the renderer gets no language name.
struct CodeHighlighterBridge::BackgroundRequest {
  QString recentKey;
  QString code;
  QString theme;
  std::optional<QString> language;
  QString cacheKey;
};

// Everything the bridge shares with its tasks. It sits behind a shared pointer because pool and
// queue work can outlive the bridge. The groups below say which thread may touch which field;
// fields marked for the main thread have no lock.
struct CodeHighlighterBridge::State {
  struct Recent {
    QString key;
    QString code;
    AttributedString result;
  };

  // Called once on the pool for the main highlighter and again on the serial queue for the
  // background one. The calls cannot overlap, since a background job is queued only after the
  // latch has opened.
  RendererFactory makeRenderer;
  std::unique_ptr<Renderer> madeHighlighter;  // written once, before highlighterReady opens
  // Opens once and stays open, also when no renderer could be made. Waiting on it is what makes
  // reading madeHighlighter from another thread valid.
  std::latch highlighterReady{1};
  // Held while madeHighlighter works: the main thread highlights with it,
  // the pool sets languages up in it.
  std::mutex highlighterLock;
  QString lightTheme;
  QString darkTheme;
  bool autoSwitchAppearance = false;
  Color lightBackground;
  Color darkBackground;
  QStringList preferredFontNames;
  // When false, an ordinary request made during loading gets no result instead of blocking, and
  // didLoad announces later that asking again is worthwhile.
  bool waitsForLoading = true;
  // Main thread only.
  bool answeredBeforeLoading = false;
  QString currentTheme;
  // Normalised names for which the renderer gave no result. Later requests skip the failing
  // attempt and go without a language at once; clearCache does not empty this set.
  QSet<QString> unsupportedLanguages;
  QSet<QString> preparedLanguages;  // handed to prepareLanguages
  std::deque<Recent> recent;        // most recent first
  // Cache keys of jobs waiting in `deferred` or handed to the background queue, so repeated
  // requests for one code do not pile up. A key has to leave when its job ends or is dropped, or
  // that code would not be queued again.
  QSet<QString> inFlight;
  // Highlighting done on the main thread this turn, and the code left for
  // later turns, in the order asked for.
  qint64 turnNanoseconds = 0;
  qint64 turnShareNanoseconds = CodeHighlighterBridge::defaultTurnShare.count();
  // True while a reset of turnNanoseconds is already queued, which keeps it to one reset a turn.
  bool turnEndScheduled = false;
  std::deque<BackgroundRequest> deferred;
  // Any thread.
  platform::BoundedCache<QString, AttributedString> highlightCache{cacheCountLimit, cacheCostLimit};
  // Only the presence of an entry matters: it marks code that gave no result even without a
  // language name.
  platform::BoundedCache<QString, bool> failedCache{cacheCountLimit, cacheCostLimit};
  // Jobs run one at a time, which is why the background highlighter and its theme need no lock.
  platform::workqueue::SerialQueue backgroundQueue{QStringLiteral("MarkdownEngine.CodeHighlighterBridge"),
                                                   platform::workqueue::QualityOfService::userInteractive};
  platform::LockedValue<QHash<QString, QString>> latestRequest;  // recent key to the newest long code
  // Background queue only.
  std::unique_ptr<Renderer> backgroundHighlighter;
  // The theme last passed to the background highlighter, recorded whether or not its style sheet
  // could be used, so a failing one is not tried again for each job.
  QString backgroundTheme;
};

// The factory yields null when the renderer cannot be made; the bridge then answers every request
// with no result.
CodeHighlighterBridge::RendererFactory CodeHighlighterBridge::tokenHighlightRenderers() {
  return []() -> std::unique_ptr<Renderer> {
    std::optional<TokenHighlightRenderer> renderer = TokenHighlightRenderer::make();
    if (!renderer) return nullptr;
    return std::make_unique<TokenRenderer>(std::move(*renderer));
  };
}

CodeHighlighterBridge::CodeHighlighterBridge(QString lightTheme, QString darkTheme, bool autoSwitchAppearance,
                                             std::optional<Color> lightBackground, std::optional<Color> darkBackground,
                                             QStringList preferredFontNames, RendererFactory makeRenderer,
                                             bool waitsForLoading)
    : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.makeRenderer = std::move(makeRenderer);
  s.lightTheme = std::move(lightTheme);
  s.darkTheme = std::move(darkTheme);
  s.autoSwitchAppearance = autoSwitchAppearance;
  s.lightBackground = lightBackground.value_or(Color::clear());
  s.darkBackground = darkBackground.value_or(Color::clear());
  s.preferredFontNames = std::move(preferredFontNames);
  s.waitsForLoading = waitsForLoading;
  // isDark reads autoSwitchAppearance, so this has to come after that field is set.
  s.currentTheme = isDark() ? s.darkTheme : s.lightTheme;

  // Loading highlight.js takes a while: it happens on the pool, and every
  // request of a waiting bridge waits for it.
  platform::workqueue::async(platform::workqueue::QualityOfService::userInteractive,
                             [state = state_, theme = s.currentTheme, bridge = QPointer(this)] {
                               // The task holds the state strongly, so the latch and the renderer
                               // slot exist until loading ends even if the bridge goes first. The
                               // renderer is given its theme while still local, so no lock is
                               // needed.
                               std::unique_ptr<Renderer> renderer =
                                   state->makeRenderer ? state->makeRenderer() : nullptr;
                               if (renderer) renderer->useTheme(theme);
                               // Store first, then open the latch: a waiter reads madeHighlighter
                               // as soon as it is released. A null renderer is published the same
                               // way, so waiters are let go after a failed load too.
                               state->madeHighlighter = std::move(renderer);
                               state->highlighterReady.count_down();
                               if (state->waitsForLoading) return;
                               // The bridge pointer is tested on the main thread, as the bridge
                               // may have been destroyed while loading ran.
                               platform::Scheduler::mainAsync([bridge] {
                                 if (bridge) bridge->didLoad();
                               });
                             });

  // The connection ends with the bridge.
  if (s.autoSwitchAppearance) {
    connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this, [this] {
      // The theme changes before the notice goes out, so an observer that asks for its code again
      // gets the new colours.
      synchroniseTheme();
      platform::NotificationCenter::defaultCenter().post(
          notificationname::markdownEngineHighlighterDidChangeAppearance.toString());
    });
  }
}

CodeHighlighterBridge::~CodeHighlighterBridge() = default;

QFont CodeHighlighterBridge::codeFont(double size) {
  // The first installed family wins. A size of zero or less keeps the size a new QFont has, and
  // with no installed family the plain highlighter's font is used.
  for (const QString& name : state_->preferredFontNames) {
    if (name.isEmpty() || !platform::fontfamilies::hasFamily(name)) continue;
    QFont font(name);
    if (size > 0) font.setPointSizeF(size);
    return font;
  }
  return PlainTextSyntaxHighlighter().codeFont(size);
}

Color CodeHighlighterBridge::backgroundColor() { return isDark() ? state_->darkBackground : state_->lightBackground; }

// No value can mean failure, but also that the code was put off or the highlighter is still
// loading; in those cases the did-update notification tells callers when to ask again.
std::optional<AttributedString> CodeHighlighterBridge::highlight(const QString& code,
                                                                 const std::optional<QString>& language) {
  return request(code, language, false);
}

void CodeHighlighterBridge::prepareLanguages(const QStringList& languages) {
  State& s = *state_;
  QStringList fresh;
  for (const QString& language : languages) {
    const QString key = keyOfLanguage(language);
    if (key.isEmpty() || s.preparedLanguages.contains(key) || s.unsupportedLanguages.contains(key)) continue;
    // Recorded before the work starts, so a second call made meanwhile does not queue the same
    // language, and spellings differing only in case or outer spaces count once.
    s.preparedLanguages.insert(key);
    fresh.append(key);
  }
  if (fresh.isEmpty()) return;
  // A language's first highlight compiles its rules: tens of milliseconds
  // that would otherwise fall on the turn that first shows its code.
  platform::workqueue::async(platform::workqueue::QualityOfService::utility,
                             [weakState = std::weak_ptr<State>(state_), fresh] {
                               // The state is locked anew for each language, so the work stops
                               // between two languages once the bridge is gone. The mutex is also
                               // taken per language, giving the main thread a chance in between.
                               // `state` is declared before `guard`, so the mutex is released
                               // before the state can be.
                               for (const QString& language : fresh) {
                                 const std::shared_ptr<State> state = weakState.lock();
                                 if (!state) return;
                                 state->highlighterReady.wait();
                                 if (!state->madeHighlighter) return;
                                 const std::lock_guard guard(state->highlighterLock);
                                 // The result is thrown away; the call is made only for the set-up
                                 // it causes in the renderer.
                                 state->madeHighlighter->highlight(QStringLiteral("x\n"), language);
                               }
                             });
}

// Never patches or defers: it may block on loading and on the highlighter lock. It still answers
// from both caches, and its time counts towards the turn's share.
std::optional<AttributedString> CodeHighlighterBridge::highlightExactly(const QString& code,
                                                                        const std::optional<QString>& language) {
  return request(code, language, true);
}

void CodeHighlighterBridge::deferNewCodeThisTurn() {
  // Uses up what is left of the share: with a share of 8 ms and 3 ms spent, 5 ms are added. Beyond
  // the share it adds 0, and spend still sees to the reset. Cached results and patched long code
  // are answered as before.
  spend(std::max<qint64>(state_->turnShareNanoseconds - state_->turnNanoseconds, 0));
}

void CodeHighlighterBridge::setTurnShare(std::chrono::nanoseconds share) {
  // With a share of zero, each ordinary request that needs new highlighting is deferred, and
  // highlightDeferred then takes one job a turn.
  state_->turnShareNanoseconds = share.count();
}

void CodeHighlighterBridge::clearCache() {
  // Jobs in flight are left alone; if their theme is still in force, their results fill the caches
  // again when they arrive.
  state_->highlightCache.removeAll();
  state_->failedCache.removeAll();
  state_->recent.clear();
}

std::optional<QString> CodeHighlighterBridge::appearanceDidChangeNotification() const {
  if (!state_->autoSwitchAppearance) return std::nullopt;
  return notificationname::markdownEngineHighlighterDidChangeAppearance.toString();
}

std::optional<QString> CodeHighlighterBridge::highlightDidUpdateNotification() const {
  return notificationname::markdownEngineHighlighterDidUpdate.toString();
}

QString CodeHighlighterBridge::currentTheme() const { return state_->currentTheme; }

// Without automatic switching the light theme and background are always used. Otherwise the active
// window's appearance decides, and the application's current one when no window is active.
bool CodeHighlighterBridge::isDark() const {
  if (!state_->autoSwitchAppearance) return false;
  const platform::EffectiveAppearance& appearance = platform::EffectiveAppearance::instance();
  const QWidget* window = QApplication::activeWindow();
  return (window ? appearance.of(window) : appearance.current()) == platform::Appearance::dark;
}

void CodeHighlighterBridge::synchroniseTheme() {
  State& s = *state_;
  // madeHighlighter is written on the pool, so it may be read only after this wait, which blocks
  // the main thread while loading is still going on.
  s.highlighterReady.wait();
  if (!s.madeHighlighter) return;
  const QString& choice = isDark() ? s.darkTheme : s.lightTheme;
  // Each request passes through here, so the unchanged theme is the usual case and must stay
  // cheap.
  if (choice == s.currentTheme) return;
  s.currentTheme = choice;
  // A style sheet that cannot be read leaves the previous colours.
  {
    // The pool may be setting a language up in the same renderer.
    const std::lock_guard guard(s.highlighterLock);
    s.madeHighlighter->useTheme(choice);
  }
  // Keys contain the theme, so old entries could not be mistaken for new ones; dropping them frees
  // the room they take.
  clearCache();
}

void CodeHighlighterBridge::didLoad() {
  // Only a request turned away during loading makes a notice worthwhile, and the exchange resets
  // the flag. The theme is then brought up to date, as the appearance may have changed since the
  // load began.
  if (!std::exchange(state_->answeredBeforeLoading, false) || !state_->madeHighlighter) return;
  synchroniseTheme();
  platform::NotificationCenter::defaultCenter().post(notificationname::markdownEngineHighlighterDidUpdate.toString(),
                                                     this);
}

// Tries the cheapest answer first: a cached result, a known failure, for long code a patched
// recent result with the exact one following from the background queue, and last the highlighter
// itself, now or on a later turn. Main thread only.
std::optional<AttributedString> CodeHighlighterBridge::request(const QString& code,
                                                               const std::optional<QString>& language, bool exact) {
  State& s = *state_;
  if (!exact && !s.waitsForLoading && !s.highlighterReady.try_wait()) {
    s.answeredBeforeLoading = true;
    return std::nullopt;
  }
  // Has to precede the keys below, which are built from currentTheme.
  synchroniseTheme();
  s.highlighterReady.wait();
  if (!s.madeHighlighter) return std::nullopt;

  const QString trimmed = keyOfLanguage(language);
  const bool hasLanguage = !trimmed.isEmpty();
  const QString languageKey = hasLanguage ? trimmed : QStringLiteral("auto");
  // With theme "T" and language " Python " this is "T|python", and the cache key is "T|python|"
  // followed by the code. An unsupported language keeps its own name here, although its job
  // carries none.
  const QString recentKey = s.currentTheme + u'|' + languageKey;
  const QString cacheKey = recentKey + u'|' + code;

  if (std::optional<AttributedString> hit = s.highlightCache.object(cacheKey)) {
    // A hit counts as use: it moves long code to the front of the recent results that patched
    // searches.
    remember(code, *hit, recentKey);
    return hit;
  }
  // Known failures are not tried again until clearCache runs or a result for the same key is
  // stored.
  if (s.failedCache.object(cacheKey)) return std::nullopt;
  const bool unsupported = hasLanguage && s.unsupportedLanguages.contains(languageKey);

  if (!exact && code.size() >= longCodeLength) {
    if (std::optional<AttributedString> approximate = patched(code, recentKey)) {
      // Written even when this code is already in flight. If text A is queued and B is asked for
      // before A's job runs, the job finds B here and skips its work; if A comes back first, the
      // job is valid again.
      s.latestRequest.write([&](QHash<QString, QString>& latest) { latest.insert(recentKey, code); });
      if (!s.inFlight.contains(cacheKey)) {
        s.inFlight.insert(cacheKey);
        BackgroundRequest job{recentKey, code, s.currentTheme,
                              hasLanguage && !unsupported ? std::optional<QString>(languageKey) : std::nullopt,
                              cacheKey};
        // The queue belongs to the state, so the job holds it weakly; a strong reference would let
        // waiting jobs keep alive the very state that owns them.
        s.backgroundQueue.async(
            [weakState = std::weak_ptr<State>(state_), job = std::move(job),
             bridge = QPointer<CodeHighlighterBridge>(this)] { runInBackground(weakState, job, bridge); });
      }
      return approximate;
    }
  }

  // A turn that has highlighted its share already (a note with many code
  // blocks coming in) leaves the rest plain until later turns colour it.
  const std::optional<QString> jobLanguage =
      hasLanguage && !unsupported ? std::optional<QString>(languageKey) : std::nullopt;
  // So does one that finds the pool setting a language up: it would wait.
  std::unique_lock guard(s.highlighterLock, std::defer_lock);
  // The lock is tried only while some share is left, and an ordinary request never waits for it.
  // An exact request skips this test and blocks on the lock just below.
  if (!exact && (s.turnNanoseconds >= s.turnShareNanoseconds || !guard.try_lock())) {
    defer({recentKey, code, s.currentTheme, jobLanguage, cacheKey});
    return std::nullopt;
  }
  if (!guard.owns_lock()) guard.lock();
  bool fellBack = false;
  // Measured from after the lock is held, so waiting for the pool is not charged to the turn.
  const qint64 started = platform::threadNanoseconds();
  std::optional<AttributedString> result = highlightWith(*s.madeHighlighter, code, jobLanguage, fellBack);
  guard.unlock();
  spend(platform::threadNanoseconds() - started);
  // Noted even if the attempt without a language failed too, so the named attempt is not repeated
  // for other code.
  if (fellBack) s.unsupportedLanguages.insert(languageKey);
  if (!result) {
    s.failedCache.setObject(cacheKey, true, code.size());
    return std::nullopt;
  }
  s.highlightCache.setObject(cacheKey, *result, code.size());
  s.failedCache.remove(cacheKey);
  remember(code, *result, recentKey);
  return result;
}

// Tries the named language, then none. `fellBack` is only ever set to true, so callers start it at
// false. Whoever passes madeHighlighter must hold highlighterLock.
std::optional<AttributedString> CodeHighlighterBridge::highlightWith(Renderer& renderer, const QString& code,
                                                                     const std::optional<QString>& language,
                                                                     bool& fellBack) {
  if (!language) return renderer.highlight(code, std::nullopt);
  std::optional<AttributedString> result = renderer.highlight(code, language);
  if (result) return result;
  fellBack = true;
  return renderer.highlight(code, std::nullopt);
}

// Adds to this turn's total. The first call of a turn queues the reset and the others only add: 3
// ms and then 4 ms give 7 ms and a single reset, which runs when the main thread gets to its
// queued calls.
void CodeHighlighterBridge::spend(qint64 nanoseconds) {
  State& s = *state_;
  s.turnNanoseconds += nanoseconds;
  if (std::exchange(s.turnEndScheduled, true)) return;
  platform::Scheduler::mainAsync([weakState = std::weak_ptr<State>(state_)] {
    if (const std::shared_ptr<State> state = weakState.lock()) {
      state->turnNanoseconds = 0;
      state->turnEndScheduled = false;
    }
  });
}

void CodeHighlighterBridge::defer(BackgroundRequest job) {
  State& s = *state_;
  // The code is already on its way, and its completion will be announced.
  if (s.inFlight.contains(job.cacheKey)) return;
  s.inFlight.insert(job.cacheKey);
  s.deferred.push_back(std::move(job));
  // A zero timer, which waits for the events pending (the paint, the keys),
  // as a queued call would not.
  if (!deferredTimer_) {
    // Owned by the bridge, so no timeout can reach a bridge that is gone.
    deferredTimer_ = new QTimer(this);
    deferredTimer_->setSingleShot(true);
    deferredTimer_->setInterval(0);
    connect(deferredTimer_, &QTimer::timeout, this, [this] { highlightDeferred(); });
  }
  // A running timer is not restarted, so the short wait chosen while the pool is busy is kept.
  if (!deferredTimer_->isActive()) deferredTimer_->start(0);
}

void CodeHighlighterBridge::highlightDeferred() {
  State& s = *state_;
  // At least one block a turn, then as many as the turn's share allows;
  // each is announced as it is done, so its editors colour it at once.
  const qint64 started = platform::threadNanoseconds();
  bool busy = false;
  for (bool first = true;
       !s.deferred.empty() && (first || platform::threadNanoseconds() - started < s.turnShareNanoseconds);
       first = false) {
    // The job is taken out of the queue before it runs, because complete posts a notification, and
    // an observer asking for more code can add to the queue meanwhile.
    const BackgroundRequest job = std::move(s.deferred.front());
    s.deferred.pop_front();
    // Code of another theme is asked for again, in the theme in force.
    if (job.theme != s.currentTheme || !s.madeHighlighter) {
      // Without this, the same code under this theme would be taken as still pending and never
      // queued again.
      s.inFlight.remove(job.cacheKey);
      continue;
    }
    // The pool is setting a language up: the rest waits for a later turn.
    std::unique_lock guard(s.highlighterLock, std::try_to_lock);
    if (!guard.owns_lock()) {
      // Back to the front, so the order asked for is kept; its key stays in inFlight.
      s.deferred.push_front(job);
      busy = true;
      break;
    }
    bool fellBack = false;
    const std::optional<AttributedString> result = highlightWith(*s.madeHighlighter, job.code, job.language, fellBack);
    // Released before complete, whose notification can lead an observer to request code again.
    // That may take this mutex on the same thread, and it is not recursive.
    guard.unlock();
    complete(job, true, result, fellBack);
  }
  // Charged to the turn like direct highlighting, so new requests in the same turn are deferred
  // once the share is gone.
  spend(platform::threadNanoseconds() - started);
  // While the pool holds the highlighter, look again a few milliseconds on.
  if (!s.deferred.empty()) deferredTimer_->start(busy ? 4 : 0);
}

void CodeHighlighterBridge::remember(const QString& code, const AttributedString& result, const QString& recentKey) {
  if (code.size() < longCodeLength) return;
  std::deque<State::Recent>& recent = state_->recent;
  // The same code is removed before being added in front, so it appears once and counts as the
  // newest. The limit is shared by all themes and languages.
  std::erase_if(recent, [&](const State::Recent& entry) { return entry.key == recentKey && entry.code == code; });
  recent.push_front({recentKey, code, result});
  if (recent.size() > std::size_t(recentLimit)) recent.pop_back();
}

// Builds a quick result for edited code from a recent exact one. Old "let a = 1;" and new "let ab
// = 1;" share a start of 5 and an end of 5 characters. The old tail 5 to 10 moves by 1 to 6 to 11,
// and the new "b" at 5 takes the colour of the "a" before it.
std::optional<AttributedString> CodeHighlighterBridge::patched(const QString& code, const QString& recentKey) const {
  // The recent exact result of this theme and language that shares the
  // longest unchanged start and end with the code, the more recent on a tie.
  const State::Recent* best = nullptr;
  qsizetype prefix = 0;
  qsizetype suffix = 0;
  for (const State::Recent& entry : state_->recent) {
    if (entry.key != recentKey) continue;
    const QString& old = entry.code;
    const qsizetype shorter = std::min(old.size(), code.size());
    qsizetype p = 0;
    while (p < shorter && old[p] == code[p]) ++p;
    // The end may only use what the start left over, so the two never overlap: for "aa" becoming
    // "aaa" the start is 2, the end 0, and one character counts as inserted.
    qsizetype s = 0;
    while (s < shorter - p && old[old.size() - 1 - s] == code[code.size() - 1 - s]) ++s;
    // Both the removed and the inserted stretch must be small enough, so a large deletion rules an
    // entry out just as a large insertion does.
    if (old.size() - p - s > patchableChange || code.size() - p - s > patchableChange) continue;
    if (best && p + s <= prefix + suffix) continue;
    best = &entry;
    prefix = p;
    suffix = s;
  }
  // Colours are copied by position, so a result whose length differs from its code cannot be used.
  if (!best || best->result.length() != best->code.size()) return std::nullopt;

  // Foreground colours only: the unchanged start and end keep theirs, the
  // new middle takes the colour of the character before it.
  const qsizetype oldLength = best->code.size();
  // Negative when text was removed; the tail then moves towards the start.
  const qsizetype shift = code.size() - oldLength;
  const platform::Range head(0, prefix);
  const platform::Range tail = platform::Range::fromBounds(oldLength - suffix, oldLength);
  AttributedString result(code);
  best->result.enumerateAttribute(platform::AttrKey::foregroundColor, platform::Range(0, oldLength), {},
                                  [&](const QVariant* colour, platform::Range run, bool&) {
                                    if (!colour) return;
                                    // One colour run can reach from the start across the change
                                    // into the end, so it is clipped to each part separately.
                                    if (const platform::Range part = run.intersection(head); !part.isEmpty())
                                      result.addAttribute(platform::AttrKey::foregroundColor, *colour, part);
                                    if (const platform::Range part = run.intersection(tail); !part.isEmpty())
                                      result.addAttribute(platform::AttrKey::foregroundColor, *colour,
                                                          part.shifted(shift));
                                  });
  const qsizetype inserted = code.size() - prefix - suffix;
  // A pure deletion has nothing to colour, and text inserted at the very start has no character
  // before it, so it stays plain.
  if (inserted > 0 && prefix > 0) {
    const QVariant before = best->result.attribute(platform::AttrKey::foregroundColor, prefix - 1);
    if (before.isValid())
      result.addAttribute(platform::AttrKey::foregroundColor, before, platform::Range(prefix, inserted));
  }
  return result;
}

void CodeHighlighterBridge::runInBackground(const std::weak_ptr<State>& weakState, const BackgroundRequest& job,
                                            const QPointer<CodeHighlighterBridge>& bridge) {
  std::shared_ptr<State> state = weakState.lock();
  if (!state) return;
  // Only the newest text of its theme and language is worth highlighting.
  const bool current = state->latestRequest.read([&](const QHash<QString, QString>& latest) {
    // A superseded job skips the highlighting but still goes on to complete, which has to clear
    // its inFlight key.
    const auto found = latest.constFind(job.recentKey);
    return found != latest.cend() && *found == job.code;
  });
  std::optional<AttributedString> result;
  bool fellBack = false;
  if (current) {
    // A second renderer, made on first need, keeps long code from holding the lock the main thread
    // uses. The factory is known to be set here, since a job is queued only once the main
    // highlighter exists.
    if (!state->backgroundHighlighter) state->backgroundHighlighter = state->makeRenderer();
    if (Renderer* renderer = state->backgroundHighlighter.get()) {
      if (state->backgroundTheme != job.theme) {
        renderer->useTheme(job.theme);
        state->backgroundTheme = job.theme;
      }
      result = highlightWith(*renderer, job.code, job.language, fellBack);
    }
  }
  state.reset();
  platform::Scheduler::mainAsync([bridge, job, current, result = std::move(result), fellBack] {
    if (bridge) bridge->complete(job, current, result, fellBack);
  });
}

// Ends a job from either the background queue or the deferred list, on the main thread.
void CodeHighlighterBridge::complete(const BackgroundRequest& job, bool current,
                                     const std::optional<AttributedString>& result, bool fellBack) {
  State& s = *state_;
  // Comes before the early return, so that stale and superseded jobs release their key as well.
  s.inFlight.remove(job.cacheKey);
  // A result in a theme no longer in force is dropped, and no notice is sent for it.
  if (!current || s.currentTheme != job.theme) return;
  if (job.language && fellBack) s.unsupportedLanguages.insert(*job.language);
  if (result) {
    s.highlightCache.setObject(job.cacheKey, *result, job.code.size());
    s.failedCache.remove(job.cacheKey);
    remember(job.code, *result, job.recentKey);
  } else {
    s.failedCache.setObject(job.cacheKey, true, job.code.size());
  }
  // Sent after a failure too. The result is stored by now, so an observer that asks again finds it
  // in the cache, and the code in the payload lets it tell which block is meant.
  platform::NotificationCenter::defaultCenter().post(notificationname::markdownEngineHighlighterDidUpdate.toString(),
                                                     this, {{QStringLiteral("code"), job.code}});
}

}  // namespace nv
