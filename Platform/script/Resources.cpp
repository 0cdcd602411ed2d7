// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/script/Resources.h"

#include <QDir>
#include <QFileInfo>

namespace nv::platform::Resources {

namespace {

// <prefix>/share/norvel for a program in <prefix>/bin, and the build tree's
// share/norvel for a program one folder below the build tree.
QString installedResources() {
  // The program's own file, whatever the working folder or argv[0].
  const QFileInfo program(QStringLiteral("/proc/self/exe"));
  const QString path = program.canonicalFilePath();
  if (path.isEmpty()) return {};
  return QFileInfo(path).dir().filePath(QStringLiteral("../share/norvel"));
}

// The module's folder under each resource root, in the order of preference.
QStringList candidates(const QString& name) {
  QStringList roots;
  const QString fromEnvironment = qEnvironmentVariable("NORVEL_RESOURCES");
  if (!fromEnvironment.isEmpty()) roots << fromEnvironment;
  roots << installedResources();
  QStringList folders;
  for (const QString& root : roots)
    if (!root.isEmpty()) folders << QDir::cleanPath(QFileInfo(QDir(root).filePath(name)).absoluteFilePath());
  return folders;
}

}  // namespace

std::optional<QString> folder(const QString& name) {
  for (const QString& candidate : candidates(name))
    if (QFileInfo(candidate).isDir()) return candidate;
  return std::nullopt;
}

std::optional<QString> folderHolding(const QString& name, const QString& file) {
  for (const QString& candidate : candidates(name))
    if (QFileInfo(QDir(candidate).filePath(file)).isFile()) return candidate;
  return std::nullopt;
}

}  // namespace nv::platform::Resources
