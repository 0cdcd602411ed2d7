// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/AppInfo.h"

#include <QSysInfo>

#ifndef NORVEL_APP_IDENTIFIER
// Turns build-time settings into one AppInfo value and answers questions from its fields. The
// definitions here apply only to settings the build left undefined. builtIn() gathers them, and
// checksOwnFeed() builds on verificationKey().
#define NORVEL_APP_IDENTIFIER "app.norvel.Norvel"
#endif
#ifndef NORVEL_VERSION
#define NORVEL_VERSION ""
#endif
#ifndef NORVEL_BUILD_NUMBER
#define NORVEL_BUILD_NUMBER "1"
#endif
#ifndef NORVEL_UPDATE_FEED
#define NORVEL_UPDATE_FEED ""
#endif
#ifndef NORVEL_UPDATE_PUBLIC_KEY
#define NORVEL_UPDATE_PUBLIC_KEY ""
#endif
#ifndef NORVEL_RELEASE_FEED
#define NORVEL_RELEASE_FEED ""
#endif

namespace nv {

AppInfo AppInfo::builtIn() {
  // The values follow the order of AppInfo's fields. The first six are all strings, so a reordered
  // field would still compile and swap values silently. The architecture is the one the program
  // was compiled for, so the list has one entry.
  return {QStringLiteral(NORVEL_APP_IDENTIFIER),    QStringLiteral(NORVEL_VERSION),
          QStringLiteral(NORVEL_BUILD_NUMBER),      QStringLiteral(NORVEL_UPDATE_FEED),
          QStringLiteral(NORVEL_UPDATE_PUBLIC_KEY), QStringLiteral(NORVEL_RELEASE_FEED),
          {QSysInfo::buildCpuArchitecture()}};
}

std::optional<QByteArray> AppInfo::verificationKey() const {
  if (publicKey.isEmpty()) return std::nullopt;
  // The strict option rejects any stray character, so surrounding white space is trimmed first.
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(publicKey.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != 32) return std::nullopt;
  return decoded.decoded;
}

bool AppInfo::checksOwnFeed() const { return !feed.isEmpty() && verificationKey().has_value(); }

QString AppInfo::versionText() const {
  const auto shown = [](const QString& value) { return value.isEmpty() ? QStringLiteral("?") : value; };
  // A version "1.2" with an empty build gives "1.2 (?)".
  return shown(shortVersion) + QStringLiteral(" (") + shown(build) + u')';
}

}  // namespace nv
