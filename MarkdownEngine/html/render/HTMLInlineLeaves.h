// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HTML of inline nodes without children: plain text with automatic
// links, images, wiki links and image embeds.
#include <QString>
#include <QStringView>

#include "MarkdownEngine/html/render/MarkdownHTMLHooks.h"
#include "MarkdownEngine/syntax/model/InlineNode.h"

namespace nv::htmlrendering {

// Escaped text with each detected web or mail address as an anchor.
QString autolinkedHTML(QStringView text);
void appendAutolinkedHTML(QString& out, QStringView text);
QString imageHTML(const InlineNode& image, QStringView text, const MarkdownHTMLHooks& hooks);
QString wikiLinkHTML(const InlineNode& link, QStringView text, const MarkdownHTMLHooks& hooks);
QString imageEmbedHTML(const InlineNode& embed, QStringView text, const MarkdownHTMLHooks& hooks);
// A width attribute's value: whole numbers without a fraction ("120"),
// others as the shortest text that reads back the same ("120.5").
QString widthText(double width);

}  // namespace nv::htmlrendering
