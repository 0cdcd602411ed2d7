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

#include "MarkdownEngine/html/MarkdownHTMLHooks.h"
#include "MarkdownEngine/syntax/Block.h"
#include "MarkdownEngine/syntax/BlockNode.h"
#include "MarkdownEngine/syntax/DirectiveRegistrySettings.h"
#include "MarkdownEngine/syntax/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/InlineNode.h"
#include "MarkdownEngine/syntax/MarkdownDirective.h"
#include "MarkdownEngine/syntax/MarkdownExtension.h"

namespace nv::MarkdownHTMLRenderer {

// What one rendering works with.
struct Env {
  // The compiled extensions and directives; every parse uses it.
  ExtensionRegistry registry;
  // The extensions and directives by id; a later one with the same id wins.
  QHash<QString, MarkdownExtensionRef> byID;
  QHash<QString, MarkdownDirectiveRef> directivesByID;
  MarkdownHTMLHooks hooks;
  // Given to ordinary body paragraphs.
  std::optional<QString> ordinaryParagraphClass;
  // The blocks of the document being rendered.
  Blocks blocks;

  // No hooks, no paragraph class, no blocks.
  Env(const std::vector<MarkdownExtensionRef>& extensions, const std::vector<MarkdownDirectiveRef>& directives,
      const DirectiveRegistrySettings& directiveSettings);
};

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
