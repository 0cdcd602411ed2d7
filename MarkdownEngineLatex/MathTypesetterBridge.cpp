// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/MathTypesetterBridge.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "MarkdownEngineLatex/FormulaMetricsRecord.h"
#include "MarkdownEngineLatex/FormulaTypesetter.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

using platform::Appearance;

namespace {

// The appearance last read on the main thread, for renders off it.
std::atomic<Appearance>& publishedAppearance() {
  // A render off the main thread gets light until the main thread has published something else.
  static std::atomic<Appearance> appearance{Appearance::light};
  return appearance;
}

// Without an application object the cast gets null and yields null, so the answer is false.
bool canAskForAppearance() {
  return platform::isMainThread() && qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

// Keeps the published appearance current while no render runs on the main thread.
void followAppearanceChanges() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The connection belongs to no bridge and outlives each one, so the handler touches only the
    // process-wide value.
    QObject::connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed,
                     [](Appearance appearance) { publishedAppearance().store(appearance); });
  });
}

// The active window's appearance, else the application's; a process without
// a GUI application renders in the light appearance.
Appearance renderAppearance() {
  if (!canAskForAppearance()) return publishedAppearance().load();
  const platform::EffectiveAppearance& effective = platform::EffectiveAppearance::instance();
  // A plain QGuiApplication passes the check above but has no widget windows, so it falls through
  // to the application's appearance.
  const QWidget* window =
      qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
  const Appearance appearance = window ? effective.of(window) : effective.current();
  publishedAppearance().store(appearance);
  return appearance;
}

}  // namespace

MathTypesetterBridge::MathTypesetterBridge(double singleLetterPaddingBottom, CachesFolderLookup cachesFolder)
    : singleLetterPaddingBottom_(singleLetterPaddingBottom),
      diskCacheRoot_(diskCacheRootIn(cachesFolder())),
      typesetter_(std::make_shared<FormulaTypesetter>()),
      diskQueue_(QStringLiteral("MarkdownEngineLatex.diskCache"), platform::workqueue::QualityOfService::utility) {
  // Publishes the current appearance early, so that a first render on another thread does not
  // start from the light default. A bridge built off the main thread skips this.
  if (canAskForAppearance()) {
    followAppearanceChanges();
    renderAppearance();
  }
}

MathTypesetterBridge::~MathTypesetterBridge() = default;

std::optional<LatexRenderResult> MathTypesetterBridge::render(const QString& latex, double fontSize,
                                                              const MarkdownEditorTheme& theme) {
  return render(latex, LatexRenderMode::inline_, fontSize, theme);
}

// Tries memory, then the disk record, then typesetting, and stops at the first that answers. What
// the later two find is put in memory, so the next render of the same key ends at the first step.
std::optional<LatexRenderResult> MathTypesetterBridge::render(const QString& latex, LatexRenderMode mode,
                                                              double fontSize, const MarkdownEditorTheme& theme) {
  // Trimmed before the key is made, so " x " and "x" share one entry.
  const QString source = latex.trimmed();
  if (source.isEmpty()) return std::nullopt;
  // A NaN size would make a key that equals nothing: an entry never found
  // nor evicted. No size that is not finite reaches the caches.
  if (!std::isfinite(fontSize)) return std::nullopt;

  const Appearance appearance = renderAppearance();
  const bool dark = appearance == Appearance::dark;
  // The picture is drawn in just one of the two theme colours, but the key below holds both:
  // changing the colour not in use also causes a miss.
  const QColor textColor = (dark ? theme.latexDarkModeText : theme.latexLightModeText).resolved(appearance);
  const CacheKey key{source,
                     mode,
                     fontSize,
                     dark,
                     packedRGB(theme.latexLightModeText, appearance),
                     packedRGB(theme.latexDarkModeText, appearance)};

  if (std::optional<CacheEntry> hit = memoryEntry(key)) return result(*hit);
  if (std::optional<CacheEntry> stored = diskEntry(key, textColor)) {
    storeInMemory(*stored, key);
    return result(*stored);
  }

  std::optional<CacheEntry> fresh =
      renderFresh(typesetter_, source, mode, textColor, fontSize, singleLetterPaddingBottom_);
  if (!fresh) return std::nullopt;
  storeInMemory(*fresh, key);
  // A formula that failed has already returned, so it leaves no record and is typeset again next
  // time. The queued job holds copies and not the bridge.
  if (const std::optional<QString>& folder = diskCacheDir()) {
    const FormulaMetrics metrics{fresh->size.width(), fresh->size.height(), fresh->baselineOffset};
    const QString file = *folder + u'/' + diskCacheKey(key, singleLetterPaddingBottom_);
    diskQueue_.async([metrics, file, folder = *folder] { writeDiskEntry(metrics, file, folder); });
  }
  return result(*fresh);
}

// Never empty; the optional only matches what render() returns.
std::optional<LatexRenderResult> MathTypesetterBridge::result(const CacheEntry& entry) const {
  return LatexRenderResult{entry.image, entry.size, entry.baselineOffset};
}

std::optional<CacheEntry> MathTypesetterBridge::memoryEntry(const CacheKey& key) {
  const std::lock_guard guard(cacheLock_);
  const auto it = cache_.find(key);
  if (it == cache_.end()) return std::nullopt;
  // The stamp is set before the copy is returned, under the same lock that guards the clock, so no
  // two uses share a number.
  it->second.lastUse = ++useClock_;
  return it->second;
}

void MathTypesetterBridge::storeInMemory(CacheEntry entry, const CacheKey& key) {
  const std::lock_guard guard(cacheLock_);
  entry.lastUse = ++useClock_;
  const qint64 cost = entry.cost;
  // Two threads can miss the same key and both store it. The old cost comes off before the new one
  // is added, which keeps memoryBytes_ the sum of the costs in the map.
  if (const auto it = cache_.find(key); it != cache_.end()) {
    memoryBytes_ -= it->second.cost;
    it->second = std::move(entry);
  } else {
    cache_.emplace(key, std::move(entry));
  }
  memoryBytes_ += cost;
  if (memoryBytes_ <= memoryBudget_) return;

  // With the default budget of 67,108,864 this is 50,331,648. Going well below the budget leaves
  // room for further inserts before the whole map has to be sorted again.
  const qint64 target = memoryBudget_ * 3 / 4;
  using Iterator = decltype(cache_)::iterator;
  std::vector<Iterator> oldestFirst;
  oldestFirst.reserve(cache_.size());
  for (auto it = cache_.begin(); it != cache_.end(); ++it) oldestFirst.push_back(it);
  std::sort(oldestFirst.begin(), oldestFirst.end(),
            [](const Iterator& a, const Iterator& b) { return a->second.lastUse < b->second.lastUse; });
  // Erasing one entry leaves the iterators of the others valid.
  for (const Iterator& it : oldestFirst) {
    // If the new entry alone costs more than the target, all the others are erased and the total
    // stays above it.
    if (it->first == key) continue;
    if (memoryBytes_ <= target) break;
    memoryBytes_ -= it->second.cost;
    cache_.erase(it);
  }
}

bool MathTypesetterBridge::isInMemory(const CacheKey& key) const {
  const std::lock_guard guard(cacheLock_);
  return cache_.contains(key);
}

qint64 MathTypesetterBridge::memoryBytes() const {
  const std::lock_guard guard(cacheLock_);
  return memoryBytes_;
}

void MathTypesetterBridge::clearCache() {
  {
    const std::lock_guard guard(cacheLock_);
    cache_.clear();
    memoryBytes_ = 0;
  }
  // The lock is released by now, so lookups in memory need not wait for the files. Going through
  // the serial queue puts the removal after the writes already queued, which could otherwise put
  // old records back.
  if (const std::optional<QString>& folder = diskCacheDir()) {
    diskQueue_.sync([folder = *folder] { recreateFolder(folder); });
  }
}

void MathTypesetterBridge::waitForDiskQueue() {
  // An empty job on a serial queue finishes only after those queued before it.
  diskQueue_.sync([] {});
}

}  // namespace nv
