// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The documents a document window offers in Open Quickly: the Markdown
// documents beside its document (not the document itself), named by file
// name, then the recent documents, their folders written from "~" when they
// lie in the home folder. Paths are compared with links resolved, so no file
// is listed twice; files that no longer exist are left out. Safe from any
// thread.
#include <QList>
#include <QString>
#include <optional>

#include "Editor/workspace/WorkspaceFile.h"

namespace nv {

// `documentURL` is none for an untitled document, which offers the recent
// documents only.
QList<WorkspaceFile> quickOpenFiles(const std::optional<QString>& documentURL, const QList<QString>& recentURLs);

// `path` with the home folder written as "~".
QString abbreviatingWithTilde(const QString& path);

}  // namespace nv
