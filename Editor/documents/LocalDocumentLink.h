// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a link in a document points at: another local document (and the
// heading to show), something the system should open instead, or a local
// document that is not there. Stateless; reads only the file system, on the
// caller's thread.
#include <QString>
#include <QUrl>
#include <optional>

namespace nv {

struct LocalDocumentLink {
  enum class Kind { document, external, missing };

  Kind kind = Kind::missing;
  // For `document`: the file, links resolved and standardised, and the
  // link's decoded fragment when it is not empty.
  QUrl url;
  std::optional<QString> heading;

  static LocalDocumentLink document(QUrl url, std::optional<QString> heading) {
    return {Kind::document, std::move(url), std::move(heading)};
  }
  static LocalDocumentLink external() { return {Kind::external, {}, {}}; }
  static LocalDocumentLink missing() { return {Kind::missing, {}, {}}; }

  // The link target as written, resolved against the document that holds
  // it (`sourceURL`, a file URL, may be absent).
  static LocalDocumentLink resolve(const QString& target, const std::optional<QUrl>& sourceURL);
  // The file URL, links resolved and standardised, when `url` names an
  // existing regular file with a document extension.
  static std::optional<QUrl> existingDocument(const QUrl& url);
  // The heading of a link into the current document ("#Intro"), when the
  // target begins with "#" and names one.
  static std::optional<QString> inDocumentHeading(const QString& target);

  bool operator==(const LocalDocumentLink&) const = default;
};

}  // namespace nv
