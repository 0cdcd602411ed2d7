#pragma once
// Pipe tables: one line of HTML with a head and a body, cells aligned as the
// delimiter row says; a table that cannot be read stays preformatted text.
#include <QString>
#include <QStringView>

#include "MarkdownEngine/html/render/HTMLRenderEnv.h"

namespace nv::htmlrendering {

QString tableHTML(QStringView source, const Env& env);
QString tableCellHTML(const QString& cell, const Env& env);

}  // namespace nv::htmlrendering
