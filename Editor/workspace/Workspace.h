// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules every view of a workspace shares: which files are documents,
// images and videos, the canonical form of a path, the listing of one
// folder, and free names for new items. Safe from any thread.
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <limits>
#include <optional>

#include "Editor/workspace/WorkspaceFile.h"
#include "Editor/workspace/WorkspaceItem.h"
#include "Editor/workspace/WorkspaceSortOrder.h"
#include "Platform/files/Paths.h"
#include "Platform/files/UniqueNames.h"

namespace nv::platform {
class FileManager;
}

namespace nv::Workspace {

// "md", "markdown", "mdown".
const QSet<QString>& documentExtensions();
// "mp4", "mov", "m4v".
const QSet<QString>& videoExtensions();

using platform::paths::pathExtension;

// By the lower-cased extension.
bool isDocument(const QString& path);
bool isImage(const QString& path);
bool isVideo(const QString& path);

// Links resolved, then "." and ".." removed.
QString canonical(const QString& path);
// The path of an absolute path or a file url, as given; nothing for any
// other url.
std::optional<QString> localPath(const QString& url);

// The documents, images, videos and folders directly in `folder`, folders
// first, in the chosen order. A folder that cannot be read lists as empty.
QList<WorkspaceItem> listing(const QString& folder, const WorkspaceListingOptions& options,
                             platform::FileManager& fileManager);

// The Markdown documents below `root`, hidden names and linked folders left
// out, at most `limit` (positive) of them, by relative path (WorkspaceDocuments.cpp).
QList<WorkspaceFile> documents(const QString& root, qsizetype limit);
// The limit that lists every document.
inline constexpr qsizetype noLimit = std::numeric_limits<qsizetype>::max();

struct DocumentListing {
  QList<WorkspaceFile> files;
  bool isTruncated = false;  // the limit left documents out
};
// As documents(), telling whether the limit left any out.
DocumentListing listDocuments(const QString& root, qsizetype limit);
// Whether `a` sorts before `b` in a listing.
bool listsBefore(const WorkspaceFile& a, const WorkspaceFile& b);
// `files` in listsBefore's order, sorted faster than by listsBefore itself.
QList<WorkspaceFile> sortedForListing(QList<WorkspaceFile> files);

using platform::numberedName;
using platform::uniqueName;

}  // namespace nv::Workspace
