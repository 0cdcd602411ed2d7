// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one escape of the HTML this engine writes: "&", "<", ">" and the double
// quote become entities; the apostrophe and everything else stay as they are.
#include <QString>
#include <QStringView>

namespace nv {

QString htmlEscape(QStringView text);
// `text` escaped, appended to `out`.
void appendHTMLEscaped(QString& out, QStringView text);

}  // namespace nv
