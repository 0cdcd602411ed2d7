// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the files of PluginWorkspaceAccess share: its failures, the metadata
// of a stat call, real paths and folder paths.
#include <sys/stat.h>

#include <QString>
#include <QUrl>
#include <optional>

#include "Editor/plugins/PluginWorkspaceAccess.h"

namespace nv::workspaceaccess {

[[noreturn]] void failUnavailable();
[[noreturn]] void failStale();
// "workspace-path" about `path`, the path the plugin asked for.
[[noreturn]] void failPath(const QString& path);
[[noreturn]] void failLimit();

PluginWorkspaceAccess::Identity identityOf(const struct stat& status);
PluginWorkspaceAccess::Metadata metadataOf(const struct stat& status);
// A regular file with one link: the only files the reads take.
bool isPlainFile(const struct stat& status);
// A name the platform hides: on Linux, one that begins with ".".
bool isHiddenName(const QString& name);

// The local path of a file URL, cleaned, without a trailing separator.
QString localPathOf(const QUrl& url);
QString childPathOf(const QString& folder, const QString& name);
// The path with every link resolved; nothing when it cannot be had.
std::optional<QString> realPathOf(const QString& path);
// Whether the path names nothing: lstat answers ENOENT or ENOTDIR.
bool isMissing(int error);

}  // namespace nv::workspaceaccess
