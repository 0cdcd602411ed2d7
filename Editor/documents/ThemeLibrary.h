// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The built-in themes: their ids in order, the default, the folder of their
// files among the resources, and the reading of those files into entries.
#include <QList>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "Editor/documents/ThemeEntry.h"

namespace nv::ThemeLibrary {

// "kinari", "sumi".
const QStringList& builtInOrder();
// "kinari".
QString defaultID();

// The resource folder "Editor/BuiltIn" as a file URL, looked up on each call;
// none when the resources have no such folder.
std::optional<QUrl> builtInFolder();

// One entry per built-in id, in order, each from the file "<id>.json" in
// `folder`: the theme, or the message of the read or parse failure. Other
// files in the folder are not read. Empty when no folder is given.
QList<ThemeEntry> load(const std::optional<QUrl>& folder);

}  // namespace nv::ThemeLibrary
