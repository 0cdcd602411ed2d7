// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/configuration/ParsePrefetch.h"

#include <algorithm>
#include <future>
#include <mutex>
#include <vector>

#include "MarkdownEngine/syntax/directives/DirectiveRegistry.h"
#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv::ParsePrefetch {

namespace workqueue = platform::workqueue;

namespace {

using TimePoint = std::chrono::steady_clock::time_point;

// Parses large texts on a worker queue and keeps each result listed until a caller takes it or it
// expires. queue fills an Entry, lists it under the lock and starts the worker, which writes the
// parse, the companion's future and the follow-up's result and then completes `done`. take removes
// the matching entry under the lock but waits for `done` outside it, so other callers can go on.
// The one Pending instance holds the entries, the hooks, the clock and the count, guarded by its
// lock.
struct Entry {
  qsizetype length = 0;
  QString head;
  QString tail;
  QString text;  // the whole text, compared before a parse is handed out
  QString fingerprint;
  // The worker fills this without the lock, so a reader has to wait for `done` first.
  std::shared_ptr<DocumentParseState> state;
  std::shared_ptr<const void> followed;  // written before `done` is set
  Companion companion;                   // set before `done` is set, when there is one
  std::shared_future<void> done;
  // Read from the exchangeable clock when the entry is listed, not when the worker begins, so time
  // spent waiting in the queue counts towards the lifetime.
  TimePoint started;
};

struct Pending {
  std::mutex lock;
  std::vector<std::shared_ptr<Entry>> entries;
  std::function<TimePoint()> clock;
  FollowUp followUp;
  FollowUp companion;
  // Goes up with each listed entry and never down, whether the entry is taken or expires.
  quint64 started = 0;
};

Pending& pending() {
  static Pending instance;
  return instance;
}

// The caller holds the lock, because setClock swaps `clock` under it. A replacement clock
// therefore runs inside the lock and must not call back into this namespace: the mutex is not
// recursive.
TimePoint now(Pending& p) { return p.clock ? p.clock() : std::chrono::steady_clock::now(); }

// Drops expired entries; the caller holds the lock.
void purge(Pending& p) {
  const TimePoint t = now(p);
  // An entry exactly as old as the lifetime goes too. Only the list lets go of it: a worker still
  // parsing keeps the entry alive through its own shared pointer.
  std::erase_if(p.entries, [&](const std::shared_ptr<Entry>& e) { return t - e->started >= lifetime; });
}

QString head(const QString& text) { return text.left(64); }
QString tail(const QString& text) { return text.mid(std::max<qsizetype>(text.size() - 64, 0)); }

}  // namespace

namespace {

// Whether an entry of exactly this text under this fingerprint is running or
// waiting to be taken; the caller holds the lock.
bool holds(const Pending& p, const QString& text, const QString& fingerprint) {
  const QString h = head(text);
  const QString t = tail(text);
  return std::any_of(p.entries.begin(), p.entries.end(), [&](const std::shared_ptr<Entry>& e) {
    // The whole text comes last, so that under the lock it is compared only when length,
    // fingerprint and both ends already agree.
    return e->length == text.size() && e->fingerprint == fingerprint && e->head == h && e->tail == t && e->text == text;
  });
}

void queue(const QString& text, const MarkdownEditorConfiguration& configuration, bool unlessHeld) {
  if (text.size() < threshold) return;
  // The worker parses with this same registry, so the fingerprint stored below describes the
  // dialect actually used.
  auto registry = std::make_shared<const ExtensionRegistry>(
      configuration.extensions, DirectiveRegistry(configuration.directives, configuration.directiveSettings));

  auto entry = std::make_shared<Entry>();
  entry->length = text.size();
  entry->head = head(text);
  entry->tail = tail(text);
  entry->text = text;
  entry->fingerprint = registry->fingerprint();
  entry->state = std::make_shared<DocumentParseState>();
  // A promise cannot be copied; behind a shared pointer the lambda can be, and the promise lives
  // until the worker completes it.
  auto finished = std::make_shared<std::promise<void>>();
  entry->done = finished->get_future().share();

  Pending& p = pending();
  FollowUp followUp;
  FollowUp companion;
  {
    std::lock_guard guard(p.lock);
    purge(p);
    // Checked under the same lock that lists the entry, so two threads asking for one text cannot
    // both queue it.
    if (unlessHeld && holds(p, text, entry->fingerprint)) return;
    ++p.started;
    entry->started = now(p);
    p.entries.push_back(entry);
    // Copied so that the worker calls the hooks that were set at queueing time, and calls them
    // without the lock.
    followUp = p.followUp;
    companion = p.companion;
  }

  workqueue::async(workqueue::QualityOfService::userInteractive,
                   [entry, text, registry, finished, followUp, companion] {
                     MarkdownTokenizer::update(*entry->state, text, std::nullopt, *registry);
                     if (companion) {
                       auto made = std::make_shared<std::promise<std::shared_ptr<const void>>>();
                       // Stored before `done` completes, so take can hand out the future while the
                       // companion is still running.
                       entry->companion = made->get_future().share();
                       // A copy of its own (sharing the lists): the editor may take the parse
                       // state over before the companion is done.
                       auto state = std::make_shared<DocumentParseState>();
                       state->store(entry->state->snapshot());
                       workqueue::async(workqueue::QualityOfService::userInteractive,
                                        [state, companion, made] { made->set_value(companion(*state)); });
                     }
                     // Has to come before `done`: once that completes, the taker owns the state
                     // and may change it while the follow-up reads it.
                     if (followUp) entry->followed = followUp(*entry->state);
                     finished->set_value();
                   });
  // Drop the entry when nobody took it in time, even if no later call comes.
  workqueue::asyncAfter(workqueue::QualityOfService::utility, lifetime, [] {
    // Purges by age, not by entry, so a taken entry needs no timer cancelled and one timer may
    // clear several entries.
    Pending& p = pending();
    std::lock_guard guard(p.lock);
    purge(p);
  });
}

}  // namespace

void start(const QString& text, const MarkdownEditorConfiguration& configuration) { queue(text, configuration, false); }

void startUnlessHeld(const QString& text, const MarkdownEditorConfiguration& configuration) {
  queue(text, configuration, true);
}

void setCompanion(FollowUp companion) {
  Pending& p = pending();
  std::lock_guard guard(p.lock);
  p.companion = std::move(companion);
}

void setFollowUp(FollowUp followUp) {
  Pending& p = pending();
  std::lock_guard guard(p.lock);
  p.followUp = std::move(followUp);
}

// Hands each pre-parse out once, since a match leaves the list. On null, `followed` and
// `companion` are left as the caller had them.
std::shared_ptr<DocumentParseState> take(const QString& text, const QString& fingerprint,
                                         std::shared_ptr<const void>* followed, Companion* companion) {
  if (text.size() < threshold) return nullptr;
  std::shared_ptr<Entry> found;
  Pending& p = pending();
  {
    std::lock_guard guard(p.lock);
    purge(p);
    const QString h = head(text);
    const QString t = tail(text);
    for (auto it = p.entries.begin(); it != p.entries.end(); ++it) {
      const Entry& e = **it;
      // The ends first (cheap), then the whole text: a different text of the
      // same length and ends must never be adopted.
      if (e.length == text.size() && e.fingerprint == fingerprint && e.head == h && e.tail == t && e.text == text) {
        found = *it;
        // `e` refers into the list, so `found` takes its share before the erase, and the loop ends
        // here because the erase invalidates `it`.
        p.entries.erase(it);
        break;
      }
    }
  }
  if (!found) return nullptr;
  found->done.wait();
  if (followed) *followed = found->followed;
  if (companion) *companion = found->companion;
  return found->state;
}

bool isParsing(const QString& text) {
  if (text.size() < threshold) return false;
  Pending& p = pending();
  std::lock_guard guard(p.lock);
  purge(p);
  const QString h = head(text);
  const QString t = tail(text);
  return std::any_of(p.entries.begin(), p.entries.end(), [&](const std::shared_ptr<Entry>& e) {
    // Matches by text alone, whatever the fingerprint. The zero wait only polls the future, so the
    // lock is not held for the length of a parse.
    return e->length == text.size() && e->head == h && e->tail == t &&
           e->done.wait_for(std::chrono::seconds(0)) != std::future_status::ready && e->text == text;
  });
}

qsizetype pendingCount() {
  Pending& p = pending();
  std::lock_guard guard(p.lock);
  purge(p);
  return qsizetype(p.entries.size());
}

quint64 startedCount() {
  Pending& p = pending();
  std::lock_guard guard(p.lock);
  return p.started;
}

void setClock(std::function<std::chrono::steady_clock::time_point()> clock) {
  Pending& p = pending();
  std::lock_guard guard(p.lock);
  p.clock = std::move(clock);
}

}  // namespace nv::ParsePrefetch
