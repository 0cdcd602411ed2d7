// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/Workspace.h"

#include <QCollatorSortKey>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <optional>

#include "Editor/documents/ImageAssets.h"
#include "Editor/workspace/CloudWorkspace.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/LocalizedCompare.h"
#include "Platform/files/Paths.h"

namespace nv::Workspace {

namespace {

// An entry as the listing sorts it; a missing date is the distant past.
struct Listed {
  WorkspaceItem item;
  QString name;
  // The lowest value puts an entry without a creation date before the dated ones when ascending.
  qint64 created = std::numeric_limits<qint64>::min();
  qint64 modified = std::numeric_limits<qint64>::min();
  // The name's collation key: a sort compares keys, not names.
  std::optional<QCollatorSortKey> key;
};

int sign(int value) { return (value > 0) - (value < 0); }

// Plain order of the texts' canonical forms by Unicode scalar values.
int compareScalars(const QString& a, const QString& b) {
  // Composed and decomposed accents become equal. Whole code points are compared because UTF-16
  // units would put U+1F600, which starts with D83D, before U+FF21.
  const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
  const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
  if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end())) return -1;
  return x == y ? 0 : 1;
}

int compareNames(const Listed& a, const Listed& b) {
  // Both keys must be set, as listing does before it sorts. Names that collate alike fall back to
  // plain order and then to the path, which keeps the result the same from one listing to the
  // next.
  if (const int localized = sign(a.key->compare(*b.key))) return localized;
  if (const int plain = compareScalars(a.name, b.name)) return plain;
  return compareScalars(a.item.url, b.item.url);
}

int compareExtensions(const QString& a, const QString& b) {
  // No extension sorts first: with only `a` empty this is 0 - 1 = -1, and with both empty 1 - 1 =
  // 0.
  if (a.isEmpty() || b.isEmpty()) return int(b.isEmpty()) - int(a.isEmpty());
  return sign(platform::localizedStandardCompare(a, b));
}

int comparePrimary(const Listed& a, const Listed& b, WorkspaceSortOrder order) {
  switch (order) {
    case WorkspaceSortOrder::name:
      return compareNames(a, b);
    case WorkspaceSortOrder::created:
      // Compared rather than subtracted, since a difference with the lowest qint64 would overflow.
      return (a.created > b.created) - (a.created < b.created);
    case WorkspaceSortOrder::modified:
      return (a.modified > b.modified) - (a.modified < b.modified);
    case WorkspaceSortOrder::type:
      return compareExtensions(pathExtension(a.name).toLower(), pathExtension(b.name).toLower());
  }
  return 0;
}

bool hasExtensionIn(const QString& path, const QSet<QString>& extensions) {
  // Only the path's extension is lowered here, so the sets must hold lower-case entries.
  return extensions.contains(pathExtension(path).toLower());
}

}  // namespace

const QSet<QString>& documentExtensions() {
  static const QSet<QString> extensions{QStringLiteral("md"), QStringLiteral("markdown"), QStringLiteral("mdown")};
  return extensions;
}

const QSet<QString>& videoExtensions() {
  static const QSet<QString> extensions{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v")};
  return extensions;
}

bool isDocument(const QString& path) { return hasExtensionIn(path, documentExtensions()); }
bool isImage(const QString& path) { return hasExtensionIn(path, ImageAssets::imageExtensions()); }
bool isVideo(const QString& path) { return hasExtensionIn(path, videoExtensions()); }

QString canonical(const QString& path) { return platform::paths::canonical(path); }

std::optional<QString> localPath(const QString& url) {
  // An absolute path comes back untouched, so a "%20" in it stays as it is.
  if (url.startsWith(u'/')) return url;
  if (url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
    const QUrl parsed(url);
    if (parsed.isLocalFile() && parsed.toLocalFile().startsWith(u'/')) return parsed.toLocalFile();
  }
  return std::nullopt;
}

QList<WorkspaceItem> listing(const QString& folder, const WorkspaceListingOptions& options,
                             platform::FileManager& fileManager) {
  const auto entries = fileManager.contentsOfDirectory(folder);
  if (!entries) return {};
  QList<Listed> kept;
  // An entry that is no link lies in the folder's own canonical path: one
  // look-up for the folder, not one per entry.
  const QString base = canonical(folder);
  // The root folder already ends in a slash and must not get a second one.
  const QString prefix = base.endsWith(u'/') ? base : base + u'/';
  for (const platform::DirectoryEntry& entry : entries.value()) {
    // The revision store of an enabled root is never shown.
    if (entry.name == CloudWorkspace::recoveryDirectoryName() && CloudWorkspace(folder).isEnabled()) continue;
    if (!options.showHidden && entry.name.startsWith(u'.')) continue;
    // A link is never a folder here, whatever it points to.
    const bool isFolder = entry.attributes.isDirectory();
    // Links are judged by their own name like files, so a link to a folder stays out unless its
    // name has one of these extensions.
    if (!isFolder && !isDocument(entry.name) && !isImage(entry.name) && !isVideo(entry.name)) continue;
    const bool isLink = entry.attributes.type == platform::FileType::symbolicLink;
    // A link is listed under the canonical path, which may lie outside this folder.
    Listed listed{{isLink ? canonical(entry.path) : prefix + entry.name, isFolder},
                  {},
                  std::numeric_limits<qint64>::min(),
                  entry.attributes.modificationTimeNs,
                  std::nullopt};
    listed.name = listed.item.name();
    // Must be set before the sort, which reads the key unchecked.
    listed.key = platform::localizedStandardSortKey(listed.name);
    if (entry.attributes.creationTimeNs) listed.created = *entry.attributes.creationTimeNs;
    kept.append(std::move(listed));
  }
  std::sort(kept.begin(), kept.end(), [&](const Listed& a, const Listed& b) {
    // Decided before the direction is looked at, so folders lead in descending order too.
    if (a.item.isFolder != b.item.isFolder) return a.item.isFolder;
    // With primary -1, `a` goes first when ascending (true != false) and last when descending
    // (true != true). A 0 never gets here, so equal entries are not each placed before the other,
    // which std::sort forbids.
    if (const int primary = comparePrimary(a, b, options.sortOrder)) return (primary < 0) != options.descending;
    // Ties follow the names, ascending in both directions.
    return compareNames(a, b) < 0;
  });
  QList<WorkspaceItem> items;
  items.reserve(kept.size());
  for (const Listed& listed : kept) items.append(listed.item);
  return items;
}

}  // namespace nv::Workspace
