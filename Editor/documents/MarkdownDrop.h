// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Markdown files dropped on the editor or handed over by the desktop, opened
// one after another through the shared document controller. Main thread only.
#include <QString>
#include <QStringList>
#include <functional>

class QMimeData;

namespace nv::MarkdownDrop {

// The local files on `mime` that are Markdown files, in order; none when an
// entry is not a URL.
QStringList urls(const QMimeData& mime);

// By the lower-cased extension: md, markdown, mdown, txt, text.
bool isMarkdownFile(const QString& path);

// What the editor calls with dropped files; `openDocuments` until replaced.
using OpenFiles = std::function<void(const QStringList& paths)>;
OpenFiles& openFiles();

// Opens the files one at a time, each after the previous one reported. After
// each file that opened, every untitled document without unsaved changes
// closes; a file that fails is reported by the controller and skipped.
// Returns at once.
void openDocuments(const QStringList& paths);

}  // namespace nv::MarkdownDrop
