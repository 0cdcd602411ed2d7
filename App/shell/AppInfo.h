// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the build says about the application, as the updates read it: its
// identifier, the version users see and the build number, the update feed
// and the key its entries are signed with, the release's generic feed and
// the processor architectures it runs on. An empty text counts as missing.
// A build without a feed or a valid key is updated by the package manager
// (or whatever installed it): it never asks the network about updates.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace nv {

struct AppInfo {
  QString identifier;
  QString shortVersion;
  QString build;
  QString feed;
  QString publicKey;  // Base64 of the 32-byte Ed25519 key
  QString releaseFeed;
  QStringList architectures;

  // The values built into this program.
  static AppInfo builtIn();

  // The key's bytes; none when missing or not 32 bytes of valid Base64.
  std::optional<QByteArray> verificationKey() const;
  // Whether this build checks its own feed for updates.
  bool checksOwnFeed() const;
  // "<short version> (<build>)", "?" for each missing value.
  QString versionText() const;

  bool operator==(const AppInfo&) const = default;
};

}  // namespace nv
