// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a workspace window shows: its folder, what it opens first, the
// folders its sidebar starts with expanded, and an identity. The application
// keeps the encoded form with the window and reads it back after a relaunch,
// so decoding gives back exactly what was encoded. Any thread.
#include <QJsonObject>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include "Platform/runtime/Result.h"

namespace nv {

// A failure to decode: where (the keys leading to the value) and what.
struct TabDecodingError {
  enum class Kind { keyNotFound, typeMismatch, dataCorrupted };
  Kind kind = Kind::dataCorrupted;
  QStringList codingPath;
  QString description;
  bool operator==(const TabDecodingError&) const = default;
};

struct WorkspaceTab {
  struct Content {
    enum class Kind { remembered, empty, document };
    Kind kind = Kind::remembered;
    QUrl url;  // document

    static Content remembered() { return {Kind::remembered, {}}; }
    static Content empty() { return {Kind::empty, {}}; }
    static Content document(const QUrl& url) { return {Kind::document, url}; }

    // {"remembered": {}}, {"empty": {}} or {"document": {"_0": url}}.
    QJsonObject encoded() const;
    static platform::Result<Content, TabDecodingError> decode(const QJsonValue& value,
                                                              const QStringList& codingPath = {});
    bool operator==(const Content&) const = default;
  };

  QUuid id;
  QUrl root;  // a file URL
  Content initial;
  QStringList expanded;  // canonical absolute folder paths, in the creator's order

  // `root` with its links resolved and "." and ".." removed; the document
  // URL is kept as given.
  static WorkspaceTab make(const QUrl& root, const Content& initial, const QStringList& expanded, const QUuid& id);

  // {"id", "root", "initial", "expanded"}: the upper-case UUID text, the
  // absolute URL string, the content and the array.
  QJsonObject encoded() const;
  // Every key required with its type, other keys ignored; the root is kept
  // as stored.
  static platform::Result<WorkspaceTab, TabDecodingError> decode(const QJsonObject& object);

  bool operator==(const WorkspaceTab&) const = default;
};

size_t qHash(const WorkspaceTab::Content& content, size_t seed = 0);
size_t qHash(const WorkspaceTab& tab, size_t seed = 0);

}  // namespace nv
