// The flat list of a workspace's documents that quick open, wiki links and
// folder search start from.
#include <QCollator>
#include <algorithm>
#include <vector>

#include "Editor/workspace/Workspace.h"
#include "Platform/files/FileManager.h"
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

DocumentListing listDocuments(const QString& root, qsizetype limit) {
  Q_ASSERT(limit > 0);
  platform::FileManager& fileManager = platform::FileManager::defaultManager();
  const QString base = canonical(root);
  const QString prefix = base.endsWith(u'/') ? base : base + u'/';
  auto top = fileManager.contentsOfDirectory(base);
  if (!top) return {};

  // Depth first, each folder's entries right after the folder itself. The
  // entries are those of the items themselves: a linked folder is a link,
  // never walked into, so the walk cannot loop.
  struct Level {
    QList<platform::DirectoryEntry> entries;
    qsizetype next = 0;
  };
  // Each folder's entries by name, so that a walk cut at the limit keeps
  // the same documents every time.
  const auto byName = [](QList<platform::DirectoryEntry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const platform::DirectoryEntry& a, const platform::DirectoryEntry& b) { return a.name < b.name; });
    return entries;
  };
  std::vector<Level> stack;
  stack.push_back({byName(std::move(top).value()), 0});
  QList<WorkspaceFile> found;
  bool truncated = false;
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.entries.size()) {
      stack.pop_back();
      continue;
    }
    const platform::DirectoryEntry entry = level.entries[level.next++];
    if (entry.name.startsWith(u'.')) continue;
    if (entry.attributes.isDirectory()) {
      // An unreadable folder is passed over.
      if (auto inner = fileManager.contentsOfDirectory(entry.path))
        stack.push_back({byName(std::move(inner).value()), 0});
      continue;
    }
    if (!isDocument(entry.name)) continue;
    if (found.size() == limit) {
      truncated = true;
      break;
    }
    // Reached through real folders from a canonical root, only a link
    // needs resolving.
    const QString path = entry.attributes.type == platform::FileType::symbolicLink ? canonical(entry.path) : entry.path;
    // A link that leads out of the workspace keeps its own name.
    found.append(WorkspaceFile(path, path.startsWith(prefix) ? path.mid(prefix.size()) : entry.name));
  }

  return {sortedForListing(std::move(found)), truncated};
}

}  // namespace nv::Workspace
