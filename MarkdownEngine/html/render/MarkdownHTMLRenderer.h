// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a Markdown document out as an HTML fragment: block elements one
// after another, no page around them. Whatever needs the host (code
// highlighting, math, image sources, which links stay links, where wiki links
// point) goes through MarkdownHTMLHooks; without hooks the HTML is complete
// and plain. Stateless; callable from any thread.
#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "MarkdownEngine/html/render/HTMLRenderEnv.h"
#include "MarkdownEngine/html/render/MarkdownHTMLHooks.h"
#include "MarkdownEngine/syntax/directives/DirectiveRegistrySettings.h"
#include "MarkdownEngine/syntax/directives/MarkdownDirective.h"
#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "MarkdownEngine/syntax/model/Block.h"
#include "MarkdownEngine/syntax/model/BlockNode.h"
#include "MarkdownEngine/syntax/model/InlineNode.h"

namespace nv::MarkdownHTMLRenderer {

// What one rendering works with.
using Env = htmlrendering::Env;

// The document's blocks rendered and joined with one line feed. The blocks
// come from the shared block cache, so a text just parsed is not scanned again.
QString html(const QString& from, const std::vector<MarkdownExtensionRef>& extensions,
             const std::vector<MarkdownDirectiveRef>& directives, const DirectiveRegistrySettings& directiveSettings,
             const MarkdownHTMLHooks& hooks, const std::optional<QString>& ordinaryParagraphClass);

// One block of `text`; nothing for a blank block.
std::optional<QString> renderBlock(const BlockNode& node, const QString& text, const Env& env);

// One inline node whose ranges refer to `text`; with `autolinks`, web and
// mail addresses in its plain text become links.
QString renderInline(const InlineNode& node, QStringView text, const Env& env, bool autolinks);

// The inner HTML of one table cell's Markdown: "<br>" tags in the source
// stay line breaks.
QString cellHTML(const QString& cell, const Env& env);

// "&", "<", ">" and the double quote as entities, unit by unit.
QString escape(QStringView text);

}  // namespace nv::MarkdownHTMLRenderer
