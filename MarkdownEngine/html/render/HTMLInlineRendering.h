// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HTML of inline nodes. Emphasis may nest tens of thousands of levels on
// one line, so the nodes are walked with an explicit stack.
#include <QString>
#include <QStringView>
#include <vector>

#include "MarkdownEngine/html/render/HTMLRenderEnv.h"
#include "MarkdownEngine/syntax/model/InlineNode.h"

namespace nv::htmlrendering {

// The nodes' HTML concatenated; their ranges refer to `text`.
QString inlinesHTML(const InlineNode* nodes, size_t count, QStringView text, const Env& env, bool autolinks);
inline QString inlinesHTML(const std::vector<InlineNode>& nodes, QStringView text, const Env& env, bool autolinks) {
  return inlinesHTML(nodes.data(), nodes.size(), text, env, autolinks);
}

// The same appended to `out`.
void appendInlinesHTML(QString& out, const InlineNode* nodes, size_t count, QStringView text, const Env& env,
                       bool autolinks);

// `markdown` parsed as inline Markdown and rendered with automatic links.
QString parsedInlineHTML(QStringView markdown, const Env& env);

}  // namespace nv::htmlrendering
