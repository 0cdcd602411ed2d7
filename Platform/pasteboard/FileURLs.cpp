// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/pasteboard/FileURLs.h"

#include <QMimeData>
#include <QUrl>

namespace nv::platform {

// Collects local paths and skips valid URLs that are not local; one invalid entry discards
// everything gathered so far.
QStringList localFileURLs(const QMimeData& mime) {
  if (!mime.hasUrls()) return {};
  QStringList files;
  for (const QUrl& url : mime.urls()) {
    if (!url.isValid()) return {};
    if (url.isLocalFile()) files.append(url.toLocalFile());
  }
  return files;
}

}  // namespace nv::platform
