// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspaceui/WorkspaceTab.h"

#include <QJsonArray>

#include "Platform/files/Paths.h"
#include "Platform/text/Uuid.h"

namespace nv {

namespace {

using Error = TabDecodingError;

// The path names the container that lacks the key, and the key itself appears only in the
// description: a document without "_0" inside a tab is reported at initial, document.
Error missing(const QStringList& path, const QString& key) {
  return {Error::Kind::keyNotFound, path, QStringLiteral("No value associated with key \"%1\".").arg(key)};
}

// Here the path leads to the offending value itself, so callers append its key before calling.
Error mismatch(const QStringList& path, const QString& expected) {
  return {Error::Kind::typeMismatch, path, QStringLiteral("Expected to decode %1.").arg(expected)};
}

// Full encoding writes a space in a path as %20, a form that the strict parse in decodeURL accepts
// when the text is read back.
QString urlText(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

// A value that is no string is a typeMismatch; a string that does not parse as a URL, the empty
// one included, is dataCorrupted.
platform::Result<QUrl, Error> decodeURL(const QJsonValue& value, const QStringList& path) {
  if (!value.isString()) return mismatch(path, QStringLiteral("a URL string"));
  const QUrl url(value.toString(), QUrl::StrictMode);
  if (!url.isValid() || value.toString().isEmpty()) {
    return Error{Error::Kind::dataCorrupted, path, QStringLiteral("Invalid URL string.")};
  }
  return url;
}

}  // namespace

// The kind is stored as the object's single key, which decode looks up in its own table, so a name
// changed here must change there too.
QJsonObject WorkspaceTab::Content::encoded() const {
  switch (kind) {
    case Kind::remembered:
      return {{QStringLiteral("remembered"), QJsonObject()}};
    case Kind::empty:
      return {{QStringLiteral("empty"), QJsonObject()}};
    case Kind::document:
      return {{QStringLiteral("document"), QJsonObject{{QStringLiteral("_0"), urlText(url)}}}};
  }
  // Reached only if kind holds a value outside the enum; decode refuses the resulting empty object
  // because it finds no known key.
  return {};
}

platform::Result<WorkspaceTab::Content, TabDecodingError> WorkspaceTab::Content::decode(const QJsonValue& value,
                                                                                        const QStringList& codingPath) {
  if (!value.isObject()) return mismatch(codingPath, QStringLiteral("a keyed container"));
  const QJsonObject object = value.toObject();
  static constexpr std::pair<Kind, const char16_t*> cases[] = {
      {Kind::remembered, u"remembered"}, {Kind::empty, u"empty"}, {Kind::document, u"document"}};
  QList<std::pair<Kind, QString>> present;
  for (const auto& [kind, name] : cases) {
    if (object.contains(QString::fromUtf16(name))) present.append({kind, QString::fromUtf16(name)});
  }
  // Only known keys are counted: {} and {"empty": {}, "remembered": {}} both fail, while {"empty":
  // {}, "x": 1} decodes as empty.
  if (present.size() != 1) {
    return Error{Error::Kind::typeMismatch, codingPath, QStringLiteral("Invalid number of keys found, expected one.")};
  }
  const auto& [kind, key] = present.first();
  // From here on errors carry the case's key too, so they point inside the chosen case.
  const QStringList path = codingPath + QStringList{key};
  const QJsonValue nested = object.value(key);
  if (!nested.isObject()) return mismatch(path, QStringLiteral("a keyed container"));
  // The other two kinds need an object as their value, but its contents are ignored; the url stays
  // empty, so the result equals what Content::empty() or Content::remembered() gives.
  if (kind != Kind::document) return Content{kind, {}};
  const QJsonObject payload = nested.toObject();
  if (!payload.contains(QStringLiteral("_0"))) return missing(path, QStringLiteral("_0"));
  auto url = decodeURL(payload.value(QStringLiteral("_0")), path + QStringList{QStringLiteral("_0")});
  if (!url) return url.error();
  return Content::document(url.value());
}

WorkspaceTab WorkspaceTab::make(const QUrl& root, const Content& initial, const QStringList& expanded,
                                const QUuid& id) {
  // Only a local root is resolved through the file system; any other URL passes unchanged, as do
  // the initial content and the expanded folders.
  const QUrl normalised =
      root.isLocalFile() ? QUrl::fromLocalFile(platform::paths::canonical(root.toLocalFile())) : root;
  return {id, normalised, initial, expanded};
}

QJsonObject WorkspaceTab::encoded() const {
  return {{QStringLiteral("id"), uuidString(id)},
          {QStringLiteral("root"), urlText(root)},
          {QStringLiteral("initial"), initial.encoded()},
          {QStringLiteral("expanded"), QJsonArray::fromStringList(expanded)}};
}

platform::Result<WorkspaceTab, TabDecodingError> WorkspaceTab::decode(const QJsonObject& object) {
  // Presence of all four keys is checked before any type, so an object with a numeric id and no
  // "expanded" reports the absent key, at an empty path.
  for (const char* key : {"id", "root", "initial", "expanded"}) {
    if (!object.contains(QLatin1String(key))) return missing({}, QString::fromLatin1(key));
  }
  const QJsonValue idValue = object.value(QStringLiteral("id"));
  if (!idValue.isString()) return mismatch({QStringLiteral("id")}, QStringLiteral("a UUID string"));
  const auto id = parseStrictUuid(idValue.toString());
  if (!id) {
    return Error{Error::Kind::dataCorrupted,
                 {QStringLiteral("id")},
                 QStringLiteral("Attempted to decode UUID from invalid UUID string.")};
  }
  auto root = decodeURL(object.value(QStringLiteral("root")), {QStringLiteral("root")});
  if (!root) return root.error();
  auto initial = Content::decode(object.value(QStringLiteral("initial")), {QStringLiteral("initial")});
  if (!initial) return initial.error();
  const QJsonValue expandedValue = object.value(QStringLiteral("expanded"));
  if (!expandedValue.isArray()) return mismatch({QStringLiteral("expanded")}, QStringLiteral("an array"));
  QStringList expanded;
  const QJsonArray array = expandedValue.toArray();
  // One entry that is not a string fails the whole tab: ["/a", 5] is reported at expanded, Index
  // 1. The order of the entries is kept.
  for (qsizetype i = 0; i < array.size(); ++i) {
    if (!array.at(i).isString()) {
      return mismatch({QStringLiteral("expanded"), QStringLiteral("Index %1").arg(i)}, QStringLiteral("a string"));
    }
    expanded.append(array.at(i).toString());
  }
  // Built directly rather than through make, which would resolve the root again and could give a
  // different one if links on disk had changed since encoding.
  return WorkspaceTab{*id, root.value(), initial.value(), expanded};
}

// The url counts only for a document, whose 2 is also its enum value. Equality compares the url
// for every kind, so the hash uses no more than equality does and equal contents hash alike.
size_t qHash(const WorkspaceTab::Content& content, size_t seed) {
  if (content.kind == WorkspaceTab::Content::Kind::document) return qHashMulti(seed, 2, content.url);
  return qHashMulti(seed, int(content.kind));
}

size_t qHash(const WorkspaceTab& tab, size_t seed) {
  // Each step's result seeds the next, so the folders' order affects the hash, just as it matters
  // to equality.
  seed = qHashMulti(seed, tab.id, tab.root, qHash(tab.initial), tab.expanded.size());
  for (const QString& folder : tab.expanded) seed = qHashMulti(seed, folder);
  return seed;
}

}  // namespace nv
