// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawings of the windows' toolbar symbols: the editor's symbol set and
// the sidebar's icons, in the toolbar's text colour. Installed once by the
// application before its first window opens. Main thread only.
#include <QIcon>
#include <QString>

namespace nv::toolbarsymbols {

// The symbol `name` as an icon; a null icon for a name in neither set.
QIcon icon(const QString& name);
// Makes the scene windows draw their toolbar items' symbols with icon().
void install();

}  // namespace nv::toolbarsymbols
