// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The syntax-tree styler: passes that turn the block and inline nodes of the
// blocks being restyled into attribute runs. Here: what the passes share —
// their context, the rule that says whether the caret is in a span, the
// attributes that hide a syntax marker, font traits, and the process-wide
// caches of text widths and of symbol and text pictures.
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"
#include "Platform/graphics/Color.h"
#include "Platform/graphics/Picture.h"
#include "Platform/text/AttributeDict.h"
#include "Platform/text/ParagraphStyle.h"
#include "Platform/text/Range.h"

namespace nv::MarkdownASTStyler {

// Built once per restyle and handed to every syntax-tree pass.
struct Ctx {
  QString ns;  // the whole document text
  QString fontName;
  QFont baseFont;
  double baseLineHeight = 0;  // ceil(ascent + descent + leading) of baseFont
  double bodyLineHeight = 0;
  double baseParagraphSpacing = 0;
  QFont codeFont;
  platform::Color codeBackground;
  platform::ParagraphStyle codeParagraphStyle;
  QFont inlineMarkerFont;  // the tiny font hidden markers are set in
  qsizetype caret = -1;    // -1 when the view is not editable: no span is active
  std::optional<platform::Range> selection;
  MarkdownEditorConfiguration config = MarkdownEditorConfiguration::defaults();
  QHash<QString, MarkdownExtensionRef> extensionsByID;
  std::function<std::optional<QString>(platform::Range)> wikiLinkID;
  std::optional<std::vector<platform::Range>> scopedRanges;  // absent: the whole text
  QHash<qsizetype, qint64> orderedDisplayNumbers;            // by marker location
  BlockList sourceBlocks;
};

// Whether the caret is in `range`: inside it, or right after it unless the
// span is empty or its last character is a line feed or carriage return.
bool isActive(platform::Range range, const Ctx& ctx);

// The tiny marker font, a clear colour and no room: characters that stay in
// the text but are neither seen nor take space.
platform::AttributeDict hiddenMarkerAttributes(const Ctx& ctx);

// `font` with the traits of `mask` added (italic 1, bold 2) at its size;
// `font` itself when its family has no such face.
QFont fontAddingTraits(quint32 mask, const QFont& font);

// Width of `text` in `font`, from a process-wide cache of 4096 entries.
double textWidth(QStringView text, const QFont& font);
// One of the editor's symbol drawings ("info.circle", "lightbulb",
// "exclamationmark.bubble", "exclamationmark.triangle",
// "exclamationmark.octagon", "square", "checkmark.square.fill",
// "chevron.down", "chevron.right", "highlighter", "doc.on.doc") at the
// font's point size, in `tint` or black; null for any other name.
platform::PictureRef symbolImage(QStringView name, const std::optional<platform::Color>& tint, const QFont& font);
// The text drawn in black on one line; null for empty text or text that
// draws to nothing. Symbol and text pictures share one cache of 512 entries.
platform::PictureRef textImage(QStringView text, const QFont& font);

// Entries now held by the two caches.
qsizetype textWidthCacheCount();
qsizetype imageCacheCount();

}  // namespace nv::MarkdownASTStyler
