// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The resource folders of the modules ("MarkdownEngineCodeBlocks/highlight",
// "MarkdownEngineLatex", "Editor/Dravo", ...): scripts, style sheets and data
// read at run time.
#include <QString>
#include <optional>

namespace nv::platform::Resources {

// The module's folder, the first that exists of: $NORVEL_RESOURCES/<name>
// and <prefix>/share/norvel/<name> where the running program is
// <prefix>/bin/... (the build tree's programs sit one folder below its
// share/norvel alike). None when no such folder exists.
std::optional<QString> folder(const QString& name);
// The first of the same folders that holds the file `file`; none when no
// folder does.
std::optional<QString> folderHolding(const QString& name, const QString& file);

}  // namespace nv::platform::Resources
