// SPDX-License-Identifier: GPL-3.0-or-later
// The snapshot text of a tab group.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "Editor/workspaceui/NativeTabRestoration.h"
#include "Platform/text/Uuid.h"

namespace nv {

namespace {

// Writes a tab group's snapshot as compact JSON and reads it back. Writing joins the pieces by
// hand, which fixes the order of the keys and the digits of the revision. Reading first lets Qt's
// JSON parser accept the whole text, then checks one value after another and gives up without a
// snapshot at the first bad one. The revision alone is cut out of the raw text by a scanner that
// relies on well-formed input, so the parse has to stay ahead of it.
QString quoted(const QUuid& uuid) { return u'"' + uuidString(uuid) + u'"'; }

// The raw token of the top-level member `name` of a well-formed JSON object
// (the last one when it repeats); JSON numbers lose digits above 2^53 once
// read as doubles, so the revision is taken from its text.
std::optional<QString> memberToken(const QString& text, QStringView name) {
  std::optional<QString> found;
  qsizetype i = 0;
  const qsizetype n = text.size();
  auto skipSpace = [&] {
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r')) ++i;
  };
  auto skipString = [&] {  // at the opening quote
    for (++i; i < n && text[i] != u'"'; ++i) {
      // A backslash takes the next character with it, so an escaped quote does not end the string.
      if (text[i] == u'\\') ++i;
    }
    ++i;
  };
  skipSpace();
  if (i >= n || text[i] != u'{') return std::nullopt;
  ++i;
  for (;;) {
    skipSpace();
    // After the last value the scan stands on the closing brace, not on a quote, and the loop ends
    // here.
    if (i >= n || text[i] != u'"') return found;
    const qsizetype keyStart = i;
    skipString();
    const QString keyToken = text.mid(keyStart, i - keyStart);
    // Parsed as a one-element array to resolve escapes, so a key spelled with them still matches
    // `name`.
    const QString key = QJsonDocument::fromJson(u'[' + keyToken.toUtf8() + u']').array().at(0).toString();
    skipSpace();
    ++i;  // ':'
    skipSpace();
    const qsizetype valueStart = i;
    int depth = 0;
    // Finds the value's end: a comma counts only at depth 0, so the one inside [1,2] is passed
    // over.
    while (i < n) {
      const QChar c = text[i];
      if (c == u'"') {
        skipString();
        if (depth == 0) break;
        continue;
      }
      if (c == u'{' || c == u'[') ++depth;
      if (c == u'}' || c == u']') {
        // This bracket closes the outer object and is left unread; it ends a bare number such as
        // 12 in {"revision":12}.
        if (depth == 0) break;
        --depth;
        ++i;
        if (depth == 0) break;
        continue;
      }
      if (depth == 0 && c == u',') break;
      ++i;
    }
    if (key == name) found = text.mid(valueStart, i - valueStart).trimmed();
    skipSpace();
    if (i < n && text[i] == u',') ++i;
  }
}

std::optional<QUuid> uuidValue(const QJsonValue& value) {
  if (!value.isString()) return std::nullopt;
  return parseStrictUuid(value.toString());
}

// Absent and null are none; anything else must be a UUID.
bool optionalUuid(const QJsonObject& object, const QString& key, std::optional<QUuid>& out) {
  const QJsonValue value = object.value(key);
  if (value.isUndefined() || value.isNull()) return true;
  // A value of the wrong kind leaves `out` empty, and the caller then rejects the whole snapshot.
  out = uuidValue(value);
  return out.has_value();
}

}  // namespace

QString NativeTabRestoration::snapshotText(const Snapshot& snapshot) {
  QStringList members;
  for (const QUuid& member : snapshot.members) members.append(quoted(member));
  QString text = QStringLiteral("{\"groupUUID\":") + quoted(snapshot.groupUUID) + QStringLiteral(",\"members\":[") +
                 members.join(u',') + QStringLiteral("],\"revision\":") + QString::number(snapshot.revision);
  if (snapshot.selected) text += QStringLiteral(",\"selected\":") + quoted(*snapshot.selected);
  if (snapshot.writer) text += QStringLiteral(",\"writer\":") + quoted(*snapshot.writer);
  return text + u'}';
}

std::optional<NativeTabRestoration::Snapshot> NativeTabRestoration::decodeSnapshot(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();

  Snapshot snapshot;
  const auto group = uuidValue(object.value(QStringLiteral("groupUUID")));
  if (!group) return std::nullopt;
  snapshot.groupUUID = *group;

  const QJsonValue members = object.value(QStringLiteral("members"));
  if (!members.isArray()) return std::nullopt;
  for (const QJsonValue& member : members.toArray()) {
    const auto id = uuidValue(member);
    if (!id) return std::nullopt;
    snapshot.members.append(*id);
  }
  // A repeated member makes the set smaller than the list: A, B, A gives 2 against 3.
  if (QSet<QUuid>(snapshot.members.begin(), snapshot.members.end()).size() != snapshot.members.size()) {
    return std::nullopt;
  }

  // Rules out a revision in quotes; the digit check below then rules out -1, 1.5 and 1e3, which
  // are JSON numbers too.
  if (!object.value(QStringLiteral("revision")).isDouble()) return std::nullopt;
  const auto token = memberToken(text, u"revision");
  if (!token || token->isEmpty() || !std::all_of(token->begin(), token->end(), [](QChar c) { return c.isDigit(); })) {
    return std::nullopt;
  }
  bool ok = false;
  // 9007199254740993 stays exact here, where a double would give 9007199254740992.
  // 18446744073709551616 is one too large for 64 bits and clears `ok`.
  snapshot.revision = token->toULongLong(&ok);
  if (!ok) return std::nullopt;

  if (!optionalUuid(object, QStringLiteral("selected"), snapshot.selected)) return std::nullopt;
  if (!optionalUuid(object, QStringLiteral("writer"), snapshot.writer)) return std::nullopt;
  return snapshot;
}

}  // namespace nv
