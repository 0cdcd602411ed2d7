// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pipe tables: one line of HTML with a head and a body, cells aligned as the
// delimiter row says; a table that cannot be read stays preformatted text.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

#include "MarkdownEngine/html/render/HTMLRenderEnv.h"
#include "MarkdownEngine/syntax/tree/MarkdownTableSource.h"

namespace nv::htmlrendering {

QString tableHTML(QStringView source, const Env& env);
// The same for cells already read: the header, the body rows and the
// columns' alignments (none past the list); no body rows give an empty tbody.
QString tableHTML(const QStringList& header, const std::vector<QStringList>& rows,
                  const std::vector<MarkdownTableAlignment>& columnAlignments, const Env& env);
QString tableCellHTML(const QString& cell, const Env& env);

}  // namespace nv::htmlrendering
