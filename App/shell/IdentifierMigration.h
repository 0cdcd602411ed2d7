// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The move of the user's folders from the identifier earlier builds went by,
// "app.norvel.macos", to the release's: run on each windowed launch on the
// main thread, before the settings are first read. The settings folder
// (earlier $XDG_CONFIG_HOME/norvel, its suites named by the identifier), the
// data, state and cache folders named by the identifier, and the personal
// spelling words (earlier in $XDG_DATA_HOME/norvel) go to the folders the
// identifier names. A folder whose new place is free is renamed whole;
// otherwise what it holds goes in entry by entry, and an entry whose name
// is taken stays where it was. Nothing is overwritten or deleted, so a
// launch after an interrupted move finishes it. A build with any other
// identifier does nothing.
#include <QString>

namespace nv {

// The user's base folders; an empty one is left alone.
struct UserBaseFolders {
  QString config;
  QString data;
  QString state;
  QString cache;

  // $XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_STATE_HOME and $XDG_CACHE_HOME,
  // or their defaults under the home folder.
  static UserBaseFolders current();
};

QString earlierIdentifier();

void migrateFromEarlierIdentifier(const QString& identifier,
                                  const UserBaseFolders& folders = UserBaseFolders::current());

}  // namespace nv
