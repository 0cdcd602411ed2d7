// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the export, print and plugin commands act on: the focused editor's
// proxy, its file, and the current text. The editor pane fills it in.
#include <QString>
#include <functional>
#include <optional>

namespace nv {

class MarkdownEditorProxy;

struct DocumentActions {
  MarkdownEditorProxy* proxy = nullptr;
  std::optional<QString> fileURL;
  // Answers the current document text.
  std::function<QString()> pluginSource;
};

}  // namespace nv
