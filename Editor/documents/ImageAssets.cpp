// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/documents/ImageAssets.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/Paths.h"
#include "Platform/files/UniqueNames.h"
#include "Platform/text/PercentEncoding.h"

namespace nv::ImageAssets {

namespace paths = platform::paths;

namespace {

// The folder, created with its parents when missing.
platform::FileResult<QString> preparedFolder(const QString& documentPath, const ImageAssetLocation& location) {
  auto folder = location.directory(documentPath);
  if (!folder) return folder;
  if (auto created = platform::FileManager::defaultManager().createDirectory(folder.value(), true); !created) {
    return created.error();
  }
  return folder;
}

// The predicate tells `uniqueName` which candidates are taken in this folder. The answer holds
// only for the moment of the check, and nothing is reserved on disk.
QString freePath(const QString& folder, const QString& base, const QString& extension) {
  auto& manager = platform::FileManager::defaultManager();
  const std::optional<QString> suffix = extension.isEmpty() ? std::nullopt : std::optional(extension);
  return folder + u'/' + platform::uniqueName(base, suffix, [&](const QString& candidate) {
           return manager.itemExists(folder + u'/' + candidate);
         });
}

}  // namespace

QString folderName() { return QStringLiteral("assets"); }

const QSet<QString>& imageExtensions() {
  static const QSet<QString> extensions{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"),
                                        QStringLiteral("tiff"), QStringLiteral("tif"),  QStringLiteral("bmp"),
                                        QStringLiteral("svg")};
  return extensions;
}

platform::FileResult<QString> embedFile(const QString& path, const QString& documentPath,
                                        const ImageAssetLocation& location) {
  auto placed = place(path, documentPath, location);
  if (!placed) return placed;
  // The link is relative to the document's folder, not to the image folder:
  // "/notes/assets/cat.png" placed for "/notes/a.md" becomes "![cat](assets/cat.png)".
  return markdown(placed.value(), paths::deletingLastComponent(documentPath));
}

platform::FileResult<QString> embedImageData(const QByteArray& bytes, const QString& extension,
                                             const QString& documentPath, const ImageAssetLocation& location,
                                             const QDateTime& now) {
  const auto folder = preparedFolder(documentPath, location);
  if (!folder) return folder;
  // The C locale keeps the stamp the same whatever the user's language. Two images stored within
  // one second share a stamp, and only the numbering in `freePath` tells them apart.
  const QString stamp = QLocale::c().toString(now.toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss"));
  const QString target = freePath(folder.value(), QStringLiteral("image-") + stamp, extension);
  // The name may have been taken since `freePath` looked, so the write itself has to be exclusive;
  // a plain write could replace the other file.
  if (auto written = platform::writeExclusively(target, bytes); !written) return written.error();
  return markdown(target, paths::deletingLastComponent(documentPath));
}

platform::FileResult<QString> place(const QString& path, const QString& documentPath,
                                    const ImageAssetLocation& location) {
  // Checked before `preparedFolder`, so linking an image that already lies with the document
  // creates no folder.
  if (isInsideDocumentFolder(path, documentPath)) return path;
  const auto folder = preparedFolder(documentPath, location);
  if (!folder) return folder;
  // Both sides are resolved, so an image reached through a symlink to the folder still counts as
  // inside and is not copied again. The answer is the path as given, not its resolved form.
  if (paths::isStrictlyBelow(paths::resolvingSymlinks(path), paths::resolvingSymlinks(folder.value()))) return path;
  const QString name = paths::lastComponent(path);
  const QString target = freePath(folder.value(), paths::deletingExtension(name), paths::pathExtension(name));
  if (auto copied = platform::FileManager::defaultManager().copyItem(path, target); !copied) return copied.error();
  return target;
}

QString escapedAlternativeText(QString text) {
  // The backslash must go first, because the next two steps add backslashes that this one would
  // double. "a[1]" becomes "a\[1\]"; with this step last it would become "a\\[1\\]".
  text.replace(u'\\', QStringLiteral("\\\\"));
  text.replace(u'[', QStringLiteral("\\["));
  text.replace(u']', QStringLiteral("\\]"));
  return text;
}

QString markdown(const QString& path, const QString& folder) {
  const QString name = escapedAlternativeText(paths::deletingExtension(paths::lastComponent(path)));
  return QStringLiteral("![") + name + QStringLiteral("](") + reference(path, folder) + u')';
}

QString reference(const QString& path, const std::optional<QString>& folder) {
  QString linked = paths::standardized(path);
  if (folder) {
    const QString base = paths::standardized(*folder);
    // Cuts the base and the slash after it: "/notes/assets/a.png" below "/notes" loses 7
    // characters and leaves "assets/a.png". The root is its own slash, so there only 1 goes.
    if (paths::isStrictlyBelow(linked, base)) linked = linked.mid(base == u"/" ? 1 : base.size() + 1);
  }
  // Parentheses, spaces, "#", "?" and "%" are not in the kept set. A bare ")" could end the link
  // early, and a bare "%" could be read as an escape when `file` decodes the name.
  return platform::percent::encoded(linked, u"!$&'*+,-./:=@_~");
}

bool isInsideDocumentFolder(const QString& path, const QString& documentPath) {
  return paths::isStrictlyBelow(paths::standardized(path),
                                paths::standardized(paths::deletingLastComponent(documentPath)));
}

bool parsesAsURLWithScheme(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  // A relative path such as "assets/cat.png" is a valid URL reference too, so the scheme is what
  // tells the two apart.
  return url.isValid() && !url.scheme().isEmpty();
}

std::optional<QString> file(const QString& name, const std::optional<QString>& folder) {
  // A name that cannot be decoded is used as written.
  const QString decoded = platform::percent::decoded(name).value_or(name);
  if (!folder || decoded.isEmpty() || decoded.startsWith(u'/') || decoded.startsWith(u'~')) return std::nullopt;
  if (parsesAsURLWithScheme(name)) return std::nullopt;
  const QString resolved = paths::resolvingSymlinks(paths::standardized(*folder + u'/' + decoded));
  // Compared only after ".." and symlinks are resolved: "assets/../../x.png" in "/notes" leads to
  // "/x.png" and gives nothing, as does a symlink inside the folder that points out of it.
  if (!paths::isStrictlyBelow(resolved, paths::resolvingSymlinks(*folder))) return std::nullopt;
  // The extension tested is that of the resolved file, so a symlink named "a.png" to a text file
  // is refused.
  if (!imageExtensions().contains(paths::pathExtension(resolved).toLower())) return std::nullopt;
  return resolved;
}

}  // namespace nv::ImageAssets
