// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table's editing reading in the forms other applications read: comma- and
// tab-separated values and an HTML table. Escaped pipes ("\|") come out as
// plain pipes in all three. Pure; callable from any thread.
#include <QString>
#include <vector>

#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "MarkdownEngine/syntax/tree/MarkdownTableSource.h"

namespace nv {

struct MarkdownHTMLHooks;

namespace tablecopy {

// Rows (header first) joined by LF with a final LF, cells by ","; a cell
// holding a comma, a double quote or a LF is quoted with its quotes doubled.
QString csv(const MarkdownTableSource& table);

// The same with a tab between cells; a cell holding a tab, a double quote or
// a LF is quoted with its quotes doubled, so commas reach a paste unchanged.
QString tabSeparatedValues(const MarkdownTableSource& table);

// "<table><thead><tr><th>…</th></tr></thead><tbody><tr><td>…</td></tr></tbody></table>"
// on one line; each cell's Markdown rendered inline with `extensions` and
// `hooks` ("<br>" tags kept as line breaks), an aligned column's cells with
// a "text-align" style. No body rows give an empty tbody.
QString html(const MarkdownTableSource& table, const std::vector<MarkdownExtensionRef>& extensions,
             const MarkdownHTMLHooks& hooks);

}  // namespace tablecopy
}  // namespace nv
