// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/UniqueNames.h"

namespace nv::platform {

// Builds numbered names and tries them from 1 upwards until the caller's test reports one free.
// For "Notes" and "md" the candidates are "Notes.md", "Notes 2.md", "Notes 3.md"; the search has
// no upper limit of its own.
QString numberedName(const QString& base, quint64 number, const std::optional<QString>& extension) {
  QString name = number == 1 ? base : base + u' ' + QString::number(number);
  if (extension) name += u'.' + *extension;
  return name;
}

QString uniqueName(const QString& base, const std::optional<QString>& extension,
                   const std::function<bool(const QString&)>& exists) {
  for (quint64 number = 1;; ++number) {
    QString candidate = numberedName(base, number, extension);
    if (!exists(candidate)) return candidate;
  }
}

}  // namespace nv::platform
