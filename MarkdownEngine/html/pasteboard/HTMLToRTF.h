// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RTF straight from the rich-text HTML of a copy, read in one pass as the
// forgiving HTML reader reads it, without building a tree: block elements become paragraphs, list items get their
// markers and indents, table rows become lines of tab-separated cells, and
// attachment markers become the attached pictures. White space collapses as
// a browser shows it, except inside "pre". Takes time in proportion to the
// HTML, however long its lists.
#include <QByteArray>
#include <QStringView>
#include <vector>

#include "MarkdownEngine/html/pasteboard/CopiedImages.h"

namespace nv::htmlrtf {

// The RTF of `html`, whose attachment n is `attachments[n]`; a marker of an
// attachment that is missing or not an image leaves nothing.
QByteArray rtf(QStringView html, const std::vector<CopiedFile>& attachments);

}  // namespace nv::htmlrtf
