#include "Platform/script/Resources.h"

#include <QDir>
#include <QFileInfo>

namespace nv::platform::Resources {

namespace {

QString installedResources() {
  // The program's own file, whatever the working folder or argv[0].
  const QFileInfo program(QStringLiteral("/proc/self/exe"));
  const QString path = program.canonicalFilePath();
  if (path.isEmpty()) return {};
  return QFileInfo(path).dir().filePath(QStringLiteral("../share/norvel"));
}

}  // namespace

std::optional<QString> folder(const QString& name) {
  QStringList roots;
  const QString fromEnvironment = qEnvironmentVariable("NORVEL_RESOURCES");
  if (!fromEnvironment.isEmpty()) roots << fromEnvironment;
  roots << installedResources();
#ifdef NORVEL_BUILD_RESOURCES
  roots << QStringLiteral(NORVEL_BUILD_RESOURCES);
#endif
  for (const QString& root : roots) {
    if (root.isEmpty()) continue;
    const QFileInfo candidate(QDir(root).filePath(name));
    if (candidate.isDir()) return QDir::cleanPath(candidate.absoluteFilePath());
  }
  return std::nullopt;
}

}  // namespace nv::platform::Resources
