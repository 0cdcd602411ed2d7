// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the files shown in place of the editor may come from.
#include <QUrl>

namespace nv::previewfiles {

// Whether `url` is a file URL lying strictly below the file URL `root`, both
// with links resolved and standardised: "/" holds every other path, and the
// root does not lie inside itself.
bool liesInside(const QUrl& url, const QUrl& root);

}  // namespace nv::previewfiles
