// SPDX-License-Identifier: GPL-3.0-or-later
// The disk half of the bridge: where the records live, reading, writing and
// pruning them.
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <cerrno>

#include "MarkdownEngineLatex/FormulaDrawing.h"
#include "MarkdownEngineLatex/FormulaMetricsRecord.h"
#include "MarkdownEngineLatex/MathTypesetterBridge.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/Paths.h"
#include "Platform/text/NumberText.h"

namespace nv {

using platform::FileManager;

namespace {

const QString& cacheFolderName() {
  static const QString name = QStringLiteral("MarkdownEngineLatex");
  return name;
}

// Without the dot, as pruneCacheDirectory compares it with a bare extension; diskCacheKey adds the
// dot itself.
const QString& recordExtension() {
  static const QString extension = QStringLiteral("mathcache");
  return extension;
}

// The desktop file name the application set, else the process name; the
// application and the preview stand-in thus keep separate caches.
QString applicationIdentifier() {
  const QString desktopFile = QGuiApplication::desktopFileName();
  if (!desktopFile.isEmpty()) return desktopFile;
  return QString::fromLocal8Bit(program_invocation_short_name);
}

}  // namespace

std::optional<QString> MathTypesetterBridge::defaultCachesFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  // An empty location would otherwise give a path starting at the file system's root. None turns
  // the disk cache off.
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

// Caches "/c" and identifier "editor" give "/c/editor/MarkdownEngineLatex". The bridge's
// constructor calls this once, so a desktop file name set later does not move that bridge's cache.
std::optional<QString> MathTypesetterBridge::diskCacheRootIn(const std::optional<QString>& cachesFolder) {
  if (!cachesFolder) return std::nullopt;
  return *cachesFolder + u'/' + applicationIdentifier() + u'/' + cacheFolderName();
}

const std::optional<QString>& MathTypesetterBridge::diskCacheDir() {
  // Once per bridge. Callers on other threads wait until the folder is set, and it is not written
  // again, so the returned reference can be read without a lock.
  std::call_once(diskCacheDirOnce_, [this] {
    if (!diskCacheRoot_) return;
    const QString version = u'v' + QString::number(diskCacheFormatVersion);
    const QString folder = *diskCacheRoot_ + u'/' + version;
    (void)FileManager::defaultManager().createDirectory(folder, true);
    // Runs in the background on copies of the paths. It spares the current version's folder, so it
    // may overlap with reads and writes there.
    platform::workqueue::async(platform::workqueue::QualityOfService::utility,
                               [root = *diskCacheRoot_, version] { pruneCacheDirectory(root, version); });
    diskCacheDir_ = folder;
  });
  return diskCacheDir_;
}

QString MathTypesetterBridge::diskCacheKey(const CacheKey& key, double singleLetterPaddingBottom) {
  // The order and spelling of these fields decide the file name: after a change to either,
  // existing records are no longer found. The padding is not part of CacheKey but goes into
  // typesetting, so it is added here. Only the formula, which comes first, can contain "|", so the
  // joined text stays unambiguous.
  const QString text =
      QStringList{key.latex,
                  key.mode == LatexRenderMode::display ? QStringLiteral("display") : QStringLiteral("inline"),
                  platform::formatDouble(key.fontSize),
                  key.isDarkMode ? QStringLiteral("true") : QStringLiteral("false"),
                  QString::number(key.lightColorRGB),
                  QString::number(key.darkColorRGB),
                  platform::formatDouble(singleLetterPaddingBottom)}
          .join(u'|');
  const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
  // 64 hexadecimal digits and the extension, so the name has a fixed length and no slash, whatever
  // the formula contains.
  return QString::fromLatin1(digest.toHex()) + u'.' + recordExtension();
}

std::optional<CacheEntry> MathTypesetterBridge::diskEntry(const CacheKey& key, const QColor& textColor) {
  const std::optional<QString>& folder = diskCacheDir();
  if (!folder) return std::nullopt;
  const platform::FileResult<QByteArray> bytes =
      platform::readWholeFile(*folder + u'/' + diskCacheKey(key, singleLetterPaddingBottom_), true);
  if (!bytes) return std::nullopt;
  const std::optional<FormulaMetrics> metrics = FormulaMetrics::decode(bytes.value());
  // An invalid record counts as a miss; render() then typesets the formula and queues a write
  // under the same file name.
  if (!metrics) return std::nullopt;
  // No display yet: the formula is typeset when the image is first drawn.
  auto drawing = std::make_shared<FormulaDrawing>(key.latex, key.mode, key.fontSize, textColor, metrics->height,
                                                  typesetter_, nullptr);
  const QSizeF size(metrics->width, metrics->height);
  platform::PictureRef image = FormulaDrawing::image(drawing, size);
  // Taken before the image is moved into the entry on the next line.
  const qint64 cost = memoryCost(*image);
  return CacheEntry{std::move(image), size, metrics->baselineOffset, cost, 0};
}

void MathTypesetterBridge::writeDiskEntry(const FormulaMetrics& metrics, const QString& file, const QString& folder) {
  const QByteArray bytes = metrics.encoded();
  if (bytes.isEmpty()) return;
  // The usual case ends here. The folder may be gone, for instance removed by another process;
  // then it is made and the write tried once more. A second failure is dropped, and the formula is
  // typeset again in a later run.
  if (platform::writeAtomically(file, bytes)) return;
  (void)FileManager::defaultManager().createDirectory(folder, true);
  (void)platform::writeAtomically(file, bytes);
}

void MathTypesetterBridge::recreateFolder(const QString& folder) {
  // clearCache() runs this on the disk queue, so none of the bridge's own queued writes falls
  // between the removal and the new folder.
  FileManager& files = FileManager::defaultManager();
  (void)files.removeItem(folder);
  (void)files.createDirectory(folder, true);
}

bool MathTypesetterBridge::isVersionDirectoryName(QStringView name) {
  // The length is checked first: front() needs a character, and a lone "v" would pass the digit
  // test below, which holds for an empty range.
  if (name.size() < 2 || name.front() != u'v') return false;
  // QChar::isDigit would also accept digits of other scripts. "v6" and "v12" pass, "v6a" does not.
  return std::all_of(name.begin() + 1, name.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void MathTypesetterBridge::pruneCacheDirectory(const QString& folder, const std::optional<QString>& keeping) {
  FileManager& files = FileManager::defaultManager();
  // The entries' own types: a link is neither a file nor a folder, and stays.
  const platform::FileResult<QList<platform::DirectoryEntry>> entries = files.contentsOfDirectory(folder);
  if (!entries) return;
  for (const platform::DirectoryEntry& entry : entries.value()) {
    const platform::FileType type = entry.attributes.type;
    // Only records lying directly in the folder count; those inside the version folder being kept
    // are not visited.
    const bool record =
        type == platform::FileType::regular && platform::paths::pathExtension(entry.name) == recordExtension();
    // With no name to keep, the comparison is true for every entry, so all version folders go.
    const bool otherVersion =
        type == platform::FileType::directory && entry.name != keeping && isVersionDirectoryName(entry.name);
    if (record || otherVersion) (void)files.removeItem(entry.path);
  }
}

void MathTypesetterBridge::removeSharedDiskCache(const CachesFolderLookup& cachesFolder) {
  const std::optional<QString> caches = cachesFolder();
  if (!caches) return;
  // Unlike diskCacheRootIn(), this path has no application identifier in it.
  const QString shared = *caches + u'/' + cacheFolderName();
  pruneCacheDirectory(shared, std::nullopt);
  // Only when that left it empty.
  (void)::rmdir(QFile::encodeName(shared).constData());
}

}  // namespace nv
