// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One version offered by the update feed, and the errors of an update run.
#include <QString>

namespace nv::platform {

struct UpdateItem {
  QString version;       // the build number, dot-separated decimals
  QString shortVersion;  // the version as users see it
  QString architecture;  // "x86_64", "arm64" or "any"
  bool critical = false;
  QString releasePage;     // https
  QString packageAddress;  // https
  qint64 packageLength = 0;
  QString packageSHA256;  // 64 lower-case hexadecimal digits
  QString notes;          // plain text

  bool operator==(const UpdateItem&) const = default;
};

struct UpdateError {
  static constexpr const char* domain = "app.norvel.updater";
  enum Code : int {
    noUpdateFound = 1001,
    feedNotFetched = 2001,
    feedNotReadable = 2002,
    noAcceptableEntry = 3001,
    installationCancelled = 4007,  // declared for callers' rules; never produced
  };

  int code = 0;
  QString description;
  // The domain the code belongs to: the updater's own unless the error came
  // from elsewhere.
  QString errorDomain = QString::fromLatin1(domain);

  bool operator==(const UpdateError&) const = default;
};

}  // namespace nv::platform
