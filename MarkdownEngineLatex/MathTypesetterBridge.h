// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's LaTeX renderer: typesets formulas through a memory cache
// bounded by cost (least recently used entries go first) and a disk cache of
// formula metrics, so that a formula seen in an earlier run lays out at once
// and is typeset only when it is drawn.
//
// The disk cache lives in the user's caches folder, under
// <application>/MarkdownEngineLatex/v6/, one small record per formula. Its
// failures are silent and only cost a miss.
#include <QColor>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngineLatex/CacheEntry.h"
#include "MarkdownEngineLatex/CacheKey.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv {

class FormulaTypesetter;
struct FormulaMetrics;

// The user's caches folder, or none.
using CachesFolderLookup = std::function<std::optional<QString>()>;

class MathTypesetterBridge final : public LatexRenderer {
 public:
  static constexpr int diskCacheFormatVersion = 6;
  static constexpr qint64 defaultMemoryBudget = 67'108'864;

  // `cachesFolder` finds the folder the disk cache goes under; by default
  // the generic cache location ($XDG_CACHE_HOME). Writes nothing.
  explicit MathTypesetterBridge(double singleLetterPaddingBottom,
                                CachesFolderLookup cachesFolder = defaultCachesFolder);
  ~MathTypesetterBridge() override;
  MathTypesetterBridge(const MathTypesetterBridge&) = delete;
  MathTypesetterBridge& operator=(const MathTypesetterBridge&) = delete;

  // Inline mode.
  std::optional<LatexRenderResult> render(const QString& latex, double fontSize,
                                          const MarkdownEditorTheme& theme) override;
  // None for a blank source, a font size that is not finite, or a formula
  // that does not typeset.
  std::optional<LatexRenderResult> render(const QString& latex, LatexRenderMode mode, double fontSize,
                                          const MarkdownEditorTheme& theme) override;

  // Empties the memory cache, and the disk folder (waiting for its removal).
  void clearCache();

  // Removes the record files and version folders of the folder shared by
  // every application (caches / MarkdownEngineLatex), then the folder if
  // that left it empty.
  static void removeSharedDiskCache(const CachesFolderLookup& cachesFolder = defaultCachesFolder);

  // The memory cache; under the lock.
  std::optional<CacheEntry> memoryEntry(const CacheKey& key);
  // Inserts and, above the budget, evicts the least recently used entries
  // down to three quarters of it; never the entry just inserted.
  void storeInMemory(CacheEntry entry, const CacheKey& key);
  // Whether `key` is in memory, without counting as a use.
  bool isInMemory(const CacheKey& key) const;
  qint64 memoryBytes() const;

  // The disk cache: caches / application / MarkdownEngineLatex, and its
  // version folder (made on first use, when the other versions are pruned).
  const std::optional<QString>& diskCacheRoot() const { return diskCacheRoot_; }
  const std::optional<QString>& diskCacheDir();
  // A record of `key` read from the disk, as an entry drawn on demand; none
  // for a missing or invalid record.
  std::optional<CacheEntry> diskEntry(const CacheKey& key, const QColor& textColor);
  // Waits until the disk writes queued so far are done.
  void waitForDiskQueue();

  const std::shared_ptr<FormulaTypesetter>& typesetter() const { return typesetter_; }
  double singleLetterPaddingBottom() const { return singleLetterPaddingBottom_; }

  // The record's file name: the SHA-256 of the key's fields joined by "|",
  // in hexadecimal, and ".mathcache".
  static QString diskCacheKey(const CacheKey& key, double singleLetterPaddingBottom);
  // "v" and one or more ASCII digits.
  static bool isVersionDirectoryName(QStringView name);
  // Removes the record files and the version folders (but `keeping`) among
  // the folder's direct entries; links and anything else stay.
  static void pruneCacheDirectory(const QString& folder, const std::optional<QString>& keeping);
  // Writes one record atomically, making the folder when the first write fails.
  static void writeDiskEntry(const FormulaMetrics& metrics, const QString& file, const QString& folder);

  static std::optional<QString> defaultCachesFolder();

 private:
  // caches / application identifier / MarkdownEngineLatex.
  static std::optional<QString> diskCacheRootIn(const std::optional<QString>& cachesFolder);
  // Removes the folder with its content and makes it again.
  static void recreateFolder(const QString& folder);
  std::optional<LatexRenderResult> result(const CacheEntry& entry) const;

  const double singleLetterPaddingBottom_;
  const std::optional<QString> diskCacheRoot_;
  std::unordered_map<CacheKey, CacheEntry, CacheKeyHash> cache_;
  mutable std::mutex cacheLock_;
  const qint64 memoryBudget_ = defaultMemoryBudget;
  qint64 memoryBytes_ = 0;
  quint64 useClock_ = 0;
  std::once_flag diskCacheDirOnce_;
  std::optional<QString> diskCacheDir_;
  const std::shared_ptr<FormulaTypesetter> typesetter_;
  platform::workqueue::SerialQueue diskQueue_;
};

}  // namespace nv
