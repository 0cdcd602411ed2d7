// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Path strings as the file layers compare them: absolute, "." and ".."
// removed, no trailing slash, links resolved where asked.
#include <QString>
#include <optional>

namespace nv::platform::paths {

// realpath(3): every link resolved, the path absolute; nothing when an
// item on the way is missing or unreadable.
std::optional<QString> realPath(const QString& path);

// "." and ".." components and repeated or trailing slashes removed; ".."
// above the root stays at the root. Relative paths keep leading "..".
QString standardized(const QString& path);
// The longest existing leading part resolved through symbolic links, the
// missing rest appended, then standardised.
QString resolvingSymlinks(const QString& path);
// Links resolved, then standardised: the one name of an item.
QString canonical(const QString& path);

// Whether `path` is `folder`, lies below it, or `folder` is "/".
bool isInside(const QString& path, const QString& folder);
// Whether `path` begins with `folder` followed by "/".
bool isStrictlyBelow(const QString& path, const QString& folder);

// The text after the last name's last dot, or empty for a name without
// one (or one that only begins with a dot).
QString pathExtension(const QString& path);
// The last name of `path`.
QString lastComponent(const QString& path);
// `path` without its last name ("/" for an item at the root).
QString deletingLastComponent(const QString& path);
// `name` without "." and its extension: "trip.plan.md" gives "trip.plan".
QString deletingExtension(const QString& name);

}  // namespace nv::platform::paths
