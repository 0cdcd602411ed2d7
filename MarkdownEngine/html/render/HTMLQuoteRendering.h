// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Quotes and callouts, rendered from their source lines: quote markers
// stripped (nested quotes flatten into one), empty lines dropped, the rest
// rendered as inline Markdown. A first line "[!KIND] title" makes a callout.
#include <QString>
#include <QStringView>

#include "MarkdownEngine/html/render/HTMLRenderEnv.h"

namespace nv::htmlrendering {

QString quoteHTML(QStringView source, const Env& env);

}  // namespace nv::htmlrendering
