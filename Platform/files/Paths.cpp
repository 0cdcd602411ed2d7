// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/Paths.h"

#include <QFile>
#include <QStringList>
#include <cstdlib>
#include <memory>

namespace nv::platform::paths {

// Turns path strings into one comparable form and takes them apart. realPath asks the file system,
// standardized works on the text alone, and resolvingSymlinks joins the two so that a path whose
// end does not exist yet still gets a name. The containment tests and name splitters look only at
// text, so both paths given to a test must already be in the same form.
std::optional<QString> realPath(const QString& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(QFile::encodeName(path).constData(), nullptr),
                                                       &std::free);
  if (!resolved) return std::nullopt;
  return QFile::decodeName(resolved.get());
}

QString standardized(const QString& path) {
  if (path.isEmpty()) return path;
  const bool absolute = path.startsWith(u'/');
  QStringList kept;
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
    if (part == u".") continue;
    if (part == u"..") {
      // A leading ".." in a relative path cannot be cancelled, so "../../a" keeps both; "/../a"
      // becomes "/a".
      if (!kept.isEmpty() && kept.last() != u"..") {
        kept.removeLast();
      } else if (!absolute) {
        kept.append(part);
      }
      continue;
    }
    kept.append(part);
  }
  const QString joined = kept.join(u'/');
  if (absolute) return u'/' + joined;
  return joined.isEmpty() ? QStringLiteral(".") : joined;
}

// Moves trailing names from head to rest until realPath accepts head. If "/a/b" links to "/c" and
// holds no "x", "/a/b/x/y" ends with rest "x/y" and gives "/c/x/y".
QString resolvingSymlinks(const QString& path) {
  QString head = path;
  QString rest;
  for (;;) {
    if (head.isEmpty()) return standardized(path);
    if (const auto resolved = realPath(head)) {
      return standardized(rest.isEmpty() ? *resolved : *resolved + u'/' + rest);
    }
    const qsizetype slash = head.lastIndexOf(u'/');
    if (slash < 0) return standardized(path);
    const QString last = head.mid(slash + 1);
    if (!last.isEmpty()) rest = rest.isEmpty() ? last : last + u'/' + rest;
    // Goes to "/" and then to the empty string, so the loop ends even if the root does not
    // resolve.
    head = slash == 0 ? (head.size() > 1 ? QStringLiteral("/") : QString()) : head.left(slash);
  }
}

QString canonical(const QString& path) { return resolvingSymlinks(path); }

bool isInside(const QString& path, const QString& folder) {
  return folder == u"/" || path == folder || isStrictlyBelow(path, folder);
}

bool isStrictlyBelow(const QString& path, const QString& folder) {
  if (folder == u"/") return path.size() > 1 && path.startsWith(u'/');
  // The slash check keeps "/a/bc" from counting as below "/a/b"; the size check rejects "/a/b/".
  return path.size() > folder.size() + 1 && path.startsWith(folder) && path.at(folder.size()) == u'/';
}

QString pathExtension(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  // For ".profile" both sides are 0, so there is no extension; a dot in a folder's name is ruled
  // out the same way.
  if (dot <= slash + 1) return {};
  return path.mid(dot + 1);
}

QString lastComponent(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString deletingLastComponent(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash < 0) return {};
  return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString deletingExtension(const QString& name) {
  const QString extension = pathExtension(name);
  return extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
}

}  // namespace nv::platform::paths
