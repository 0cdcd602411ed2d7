// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fenced code blocks and display math, from their source; the host may
// render either through its hooks.
#include <QString>
#include <QStringView>

#include "MarkdownEngine/html/render/MarkdownHTMLHooks.h"

namespace nv::htmlrendering {

QString codeBlockHTML(QStringView source, const MarkdownHTMLHooks& hooks);
// The same appended to `out`.
void appendCodeBlockHTML(QString& out, QStringView source, const MarkdownHTMLHooks& hooks);
QString blockMathHTML(QStringView source, const MarkdownHTMLHooks& hooks);

}  // namespace nv::htmlrendering
