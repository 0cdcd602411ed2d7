// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the references of a captured document lead, decided from the listing
// alone: Markdown links and images as file paths (relative to the document's
// folder, or absolute under either form of the root), wiki links by the
// workspace's wiki-link rules, which name documents only. Lookups are hash
// lookups; nothing here touches the disk or fails.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "Editor/plugins/PluginWorkspaceSnapshot.h"
#include "Editor/workspace/WorkspaceFile.h"

namespace nv {

class PluginWorkspaceSnapshot::LinkIndex {
 public:
  struct Resolution {
    Link::Status status = Link::Status::unsupported;
    std::optional<QString> path;  // exactly when resolved
    friend bool operator==(const Resolution&, const Resolution&) = default;
  };

  // `realRoot` and `standardRoot` are absolute paths; `skipped` holds the
  // root-relative paths of every entry the walk left out; `files` are sorted.
  LinkIndex(const QString& realRoot, const QString& standardRoot, QString document, bool caseSensitive,
            const QSet<QString>& skipped, const std::vector<File>& files);

  Link resolve(const Reference& reference) const;
  // For the kinds markdown and image.
  Resolution resolvePath(const QString& target, Link::Kind kind) const;

 private:
  Resolution resolveWiki(const QString& target) const;
  // Walks `pieces` onto `stack`, then looks the result up.
  Resolution walk(QStringList stack, const QStringList& pieces) const;
  // The path itself, or its case folding on a case-insensitive volume, in
  // its canonical (NFC) form.
  QString pathKey(const QString& path) const;

  std::vector<QStringList> absoluteRoots_;  // the real root, then the standard root
  QString sourceURL_;                       // the document's real path, as wiki links see it
  QString document_;
  bool caseSensitive_ = true;
  QSet<QString> excluded_;                          // path keys
  QHash<QString, std::vector<File>> paths_;         // by path key
  QHash<QString, QList<WorkspaceFile>> wikiNames_;  // by folded name without extension
  QHash<QString, QList<WorkspaceFile>> wikiPaths_;  // by folded path without extension
};

}  // namespace nv
