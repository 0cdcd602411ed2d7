// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The local files named on a clipboard or drag.
#include <QStringList>

class QMimeData;

namespace nv::platform {

// The local paths of the file URLs on `mime`, in order; none at all when an
// entry cannot be read as a URL.
QStringList localFileURLs(const QMimeData& mime);

}  // namespace nv::platform
