// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The update feed: RSS 2.0 whose items carry the fields of the namespace
// "urn:norvel:update-feed:1" (docs/update-feed.md), each item signed with
// Ed25519 over its fields. Reading refuses every item that is malformed,
// signed for another program or key, or built for another architecture.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "Platform/runtime/Result.h"
#include "Platform/updates/UpdateItem.h"

namespace nv::platform {

// What a feed is read against.
struct UpdateFeedTrust {
  QString identifier;    // the application identifier the items are signed for
  QString architecture;  // the running one, "x86_64" or "arm64"
  QByteArray publicKey;  // 32 bytes, Ed25519
};

// The namespace of the feed's own elements.
inline constexpr char updateFeedNamespace[] = "urn:norvel:update-feed:1";
// The longest description, in UTF-8 bytes.
inline constexpr qsizetype updateNotesLimit = 64 * 1024;

// Negative, zero or positive as `a` is older than, the same as or newer than
// `b`: components compared as numbers, missing ones zero ("1.0" == "1").
// Both must be versions (isUpdateVersion).
int compareUpdateVersions(const QString& a, const QString& b);
bool isUpdateVersion(const QString& text);

// The bytes an item's signature covers, for `identifier`.
QByteArray updateEntrySignedText(const QString& identifier, const UpdateItem& item);

// Whether `signature` is the key's Ed25519 signature of `message`.
bool verifyEd25519(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

struct UpdateFeedReading {
  int items = 0;                 // every item of the feed
  QList<UpdateItem> acceptable;  // the items that passed every check, in feed order
};

// The feed's items; feedNotReadable for an empty document, a DOCTYPE, one
// that is not well-formed XML, or one that is not an RSS channel.
Result<UpdateFeedReading, UpdateError> readUpdateFeed(const QByteArray& feed, const UpdateFeedTrust& trust);

// The newest acceptable item newer than `currentVersion`; noAcceptableEntry
// when the feed has items but none passed, noUpdateFound when none is newer.
Result<UpdateItem, UpdateError> chooseUpdate(const UpdateFeedReading& reading, const QString& currentVersion);

}  // namespace nv::platform
