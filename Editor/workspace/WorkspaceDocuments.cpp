// SPDX-License-Identifier: GPL-3.0-or-later
// The flat list of a workspace's documents that quick open, wiki links and
// folder search start from.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QCollator>
#include <QFile>
#include <algorithm>
#include <optional>
#include <vector>

#include "Editor/workspace/Workspace.h"
#include "Platform/files/LocalizedCompare.h"
#include "Platform/files/Paths.h"

namespace nv::Workspace {

QList<WorkspaceFile> documents(const QString& root, qsizetype limit) { return listDocuments(root, limit).files; }

bool listsBefore(const WorkspaceFile& a, const WorkspaceFile& b) {
  if (const int order = platform::localizedStandardCompare(a.relativePath, b.relativePath)) return order < 0;
  // Names alike but for case: a fixed order all the same.
  if (a.relativePath != b.relativePath) return a.relativePath < b.relativePath;
  return a.url < b.url;
}

QList<WorkspaceFile> sortedForListing(QList<WorkspaceFile> files) {
  // In listsBefore's order, each name's collation key made once.
  struct Keyed {
    QCollatorSortKey key;
    qsizetype at;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(size_t(files.size()));
  for (qsizetype i = 0; i < files.size(); ++i)
    keyed.push_back({platform::localizedStandardSortKey(files[i].relativePath), i});
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (const int order = a.key.compare(b.key)) return order < 0;
    const WorkspaceFile& first = files[a.at];
    const WorkspaceFile& second = files[b.at];
    if (first.relativePath != second.relativePath) return first.relativePath < second.relativePath;
    return first.url < second.url;
  });
  QList<WorkspaceFile> sorted;
  sorted.reserve(files.size());
  for (const Keyed& entry : keyed) sorted.append(std::move(files[entry.at]));
  return sorted;
}

namespace {

enum class EntryKind { folder, link, other };

struct Entry {
  QString name;
  EntryKind kind = EntryKind::other;
};

// The entries of the folder at `path` by name, each with its kind as the
// folder itself records it (the item's own, a link never followed), so
// that a walk over thousands of documents asks for no file's status;
// nothing when it cannot be read.
std::optional<std::vector<Entry>> folderEntries(const QString& path) {
  DIR* folder = ::opendir(QFile::encodeName(path).constData());
  if (!folder) return std::nullopt;
  std::vector<Entry> entries;
  while (const dirent* item = ::readdir(folder)) {
    const char* name = item->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    unsigned char type = item->d_type;
    if (type == DT_UNKNOWN) {
      // Some file systems keep no kinds: asked of the item itself.
      struct stat status {};
      if (::fstatat(::dirfd(folder), name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
    }
    entries.push_back({QFile::decodeName(name), type == DT_DIR   ? EntryKind::folder
                                                : type == DT_LNK ? EntryKind::link
                                                                 : EntryKind::other});
  }
  ::closedir(folder);
  // By name, so that a walk cut at the limit keeps the same documents.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace

DocumentListing listDocuments(const QString& root, qsizetype limit) {
  Q_ASSERT(limit > 0);
  const QString base = canonical(root);
  const QString prefix = base.endsWith(u'/') ? base : base + u'/';
  auto top = folderEntries(base);
  if (!top) return {};

  // Depth first, each folder's entries right after the folder itself. The
  // entries are those of the items themselves: a linked folder is a link,
  // never walked into, so the walk cannot loop.
  struct Level {
    QString path;  // with its closing "/"
    std::vector<Entry> entries;
    size_t next = 0;
  };
  std::vector<Level> stack;
  stack.push_back({prefix, std::move(top).value(), 0});
  QList<WorkspaceFile> found;
  bool truncated = false;
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.entries.size()) {
      stack.pop_back();
      continue;
    }
    const Entry& entry = level.entries[level.next++];
    if (entry.name.startsWith(u'.')) continue;
    const QString path = level.path + entry.name;
    if (entry.kind == EntryKind::folder) {
      // An unreadable folder is passed over.
      if (auto inner = folderEntries(path)) stack.push_back({path + u'/', std::move(inner).value(), 0});
      continue;
    }
    if (!isDocument(entry.name)) continue;
    if (found.size() == limit) {
      truncated = true;
      break;
    }
    // Reached through real folders from a canonical root, only a link
    // needs resolving.
    const QString url = entry.kind == EntryKind::link ? canonical(path) : path;
    // A link that leads out of the workspace keeps its own name.
    found.append(WorkspaceFile(url, url.startsWith(prefix) ? url.mid(prefix.size()) : entry.name));
  }
  return {sortedForListing(std::move(found)), truncated};
}

}  // namespace nv::Workspace
