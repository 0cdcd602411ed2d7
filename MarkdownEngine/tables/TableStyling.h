// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table pass of every restyle: each table standing alone in its
// paragraphs is shown as its picture (from a process-wide cache or freshly
// drawn), its source hidden but kept for clicks and carets, with the hit map
// on the picture's character; a table wider than the text becomes a
// scrollable block.
#include <QString>
#include <cstdint>

#include "MarkdownEngine/styling/AttributeRun.h"
#include "Platform/graphics/Color.h"
#include "Platform/graphics/Picture.h"

namespace nv::MarkdownStyler {

struct StylingContext;

// Makes the restyle pipeline run styleTables in its table slot.
void installTableStyling();

AttributeRuns styleTables(const StylingContext& context);

// The width tables are laid out for: the text view's inner width or its
// container's, else 500.
double availableTableWidth(const StylingContext& context);
// The fonts, appearance, colours and math renderer that shape a table's
// picture, as text.
QString tableStyleKey(const StylingContext& context, platform::Appearance appearance);
// "r,g,b,a" of the colour resolved for `appearance`, four decimals each.
QString colorKey(const platform::Color& color, platform::Appearance appearance);
// Names a table for its scrollable overlay: equal for the same source and
// occurrence index within one run of the process.
qint64 tableSourceIdentifier(const QString& source, qsizetype occurrence);
// Wider than the room by more than 8 units in the last place of the larger.
bool isWideTable(double imageWidth, double availableWidth);

// The table picture cache: at most 2048 pictures, oldest stored first out.
platform::PictureRef cachedTableImage(const QString& key);
void storeTableImage(const QString& key, platform::PictureRef image);
// How many pictures the pass has drawn in this process.
qint64 renderedTableImageCount();

}  // namespace nv::MarkdownStyler
