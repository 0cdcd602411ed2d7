// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/documents/LocalDocumentLink.h"

#include <sys/stat.h>

#include <QFile>

#include "Platform/files/Paths.h"
#include "Platform/text/PercentEncoding.h"
#include "Platform/text/TextUtil.h"

namespace nv {

namespace {

// Trimmed, and an angle-bracket destination unwrapped ("<>" becomes empty).
QString prepared(const QString& target) {
  QStringView text = platform::textutil::trimmedWhitespaceAndNewlines(target);
  if (text.size() >= 2 && text.startsWith(u'<') && text.endsWith(u'>')) text = text.sliced(1, text.size() - 2);
  return text.toString();
}

// The target as URL components; nothing when a stray "%" or another fault
// makes it unparsable.
std::optional<QUrl> parsed(const QString& target) {
  // The unreserved and reserved characters of URLs and "%" stand as written.
  const QUrl url(platform::percent::encoded(target, u"-._~:/?#[]@!$&'()*+,;=%"), QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

// The extension of the path's last name (trailing slashes aside); empty for
// a name without a dot or one that only begins with one.
QString pathExtension(const QString& path) {
  qsizetype end = path.size();
  while (end > 0 && path[end - 1] == u'/') --end;
  const qsizetype slash = path.lastIndexOf(u'/', end - 1);
  const qsizetype dot = path.lastIndexOf(u'.', end - 1);
  if (dot <= slash + 1) return {};
  return path.sliced(dot + 1, end - dot - 1);
}

// The documents a link can lead to: md, markdown and mdown as in a
// workspace, and plain text (txt, text), whatever the letter case.
bool hasDocumentExtension(const QString& path) {
  const QString extension = pathExtension(path).toLower();
  return extension == u"md" || extension == u"markdown" || extension == u"mdown" || extension == u"txt" ||
         extension == u"text";
}

std::optional<QString> nonEmpty(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

bool isFileURL(const QUrl& url) { return url.scheme().compare(u"file", Qt::CaseInsensitive) == 0; }

LocalDocumentLink documentOrMissing(const QUrl& candidate, std::optional<QString> heading) {
  if (const auto found = LocalDocumentLink::existingDocument(candidate))
    return LocalDocumentLink::document(*found, std::move(heading));
  return LocalDocumentLink::missing();
}

}  // namespace

LocalDocumentLink LocalDocumentLink::resolve(const QString& target, const std::optional<QUrl>& sourceURL) {
  const QString text = prepared(target);
  if (text.isEmpty()) return missing();
  if (text.startsWith(QLatin1String("//"))) return external();
  const auto url = parsed(text);
  if (!url) return external();
  const bool hasScheme = !url->scheme().isEmpty();
  if (hasScheme && !isFileURL(*url)) return external();
  const QString host = url->host();
  if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0) return external();

  std::optional<QString> heading = nonEmpty(url->fragment(QUrl::FullyDecoded));
  const QString path = url->path(QUrl::FullyDecoded);
  const bool fromSource = sourceURL && isFileURL(*sourceURL);
  // "#Heading" and a bare "#" point into the document that holds the link.
  if (path.isEmpty() && !hasScheme && url->hasFragment()) {
    return fromSource ? documentOrMissing(*sourceURL, std::move(heading)) : missing();
  }
  // Images, folders, names without an extension: the system opens them.
  if (!hasDocumentExtension(path)) return external();
  if (path.startsWith(u'/')) return documentOrMissing(QUrl::fromLocalFile(path), std::move(heading));
  // "file:notes.md" has no folder to be relative to.
  if (hasScheme || !fromSource) return missing();
  const QString source = sourceURL->path(QUrl::FullyDecoded);
  const QString folder = source.left(source.lastIndexOf(u'/') + 1);
  return documentOrMissing(QUrl::fromLocalFile(folder + path), std::move(heading));
}

std::optional<QUrl> LocalDocumentLink::existingDocument(const QUrl& url) {
  if (!isFileURL(url)) return std::nullopt;
  const QString path = url.path(QUrl::FullyDecoded);
  // A relative file URL would depend on the working folder.
  if (!path.startsWith(u'/')) return std::nullopt;
  const QString resolved = platform::paths::resolvingSymlinks(path);
  if (!hasDocumentExtension(resolved)) return std::nullopt;
  struct stat status {};
  if (::stat(QFile::encodeName(resolved).constData(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return QUrl::fromLocalFile(resolved);
}

std::optional<QString> LocalDocumentLink::inDocumentHeading(const QString& target) {
  const QString text = prepared(target);
  if (!text.startsWith(u'#')) return std::nullopt;
  const auto url = parsed(text);
  if (!url) return std::nullopt;
  return nonEmpty(url->fragment(QUrl::FullyDecoded));
}

}  // namespace nv
