// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preview/thumbnailer/ThumbnailerArguments.h"

#include <QDir>
#include <QRegularExpression>

namespace nv::thumbnailer {

// Turns the command line into one of two requests or an error message, judging by the argument
// count and the leading option. Inputs become URLs through inputURL, and whatever fits neither
// form gets this usage text.
QString usage() {
  return QStringLiteral(
      "usage: norvel-thumbnailer -s SIZE INPUT OUTPUT\n"
      "       norvel-thumbnailer --html INPUT\n");
}

QUrl inputURL(const QString& argument, const QString& workingFolder) {
  // Only "file:" may lack the slashes, so a name such as "draft:one.md" is still a path.
  static const QRegularExpression uri(QStringLiteral("^(file:|[A-Za-z][A-Za-z0-9+.-]*://)"));
  if (uri.match(argument).hasMatch()) return QUrl(argument);
  return QUrl::fromLocalFile(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument)));
}

Arguments parseArguments(const QStringList& arguments) {
  if (arguments.size() == 2 && arguments[0] == u"--html" && !arguments[1].isEmpty()) {
    return PageRequest{inputURL(arguments[1], QDir::currentPath())};
  }
  if (arguments.size() == 4 && arguments[0] == u"-s") {
    bool number = false;
    // toInt clears `number` for "12px" and for values beyond int, so neither reaches the range
    // check as a size.
    const int size = arguments[1].toInt(&number);
    if (!number || size < 1 || size > maxThumbnailSize) {
      return ArgumentError{
          QStringLiteral("norvel-thumbnailer: the size must be a whole number from 1 to %1\n").arg(maxThumbnailSize)};
    }
    if (arguments[2].isEmpty() || arguments[3].isEmpty()) return ArgumentError{usage()};
    return ThumbnailRequest{size, inputURL(arguments[2], QDir::currentPath()), arguments[3]};
  }
  return ArgumentError{usage()};
}

}  // namespace nv::thumbnailer
