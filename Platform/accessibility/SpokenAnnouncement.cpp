// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/accessibility/SpokenAnnouncement.h"

#include <speech-dispatcher/libspeechd.h>

#include <cstdlib>

namespace nv::platform {

namespace {

// The process's connection, opened on first use (starting the service when
// it is installed but not running); null when none could be made.
SPDConnection* spokenAnnouncementConnection() {
  static SPDConnection* connection = [] {
    char* error = nullptr;
    SPDConnection* opened = spd_open2("norvel", "announcements", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    free(error);
    return opened;
  }();
  return connection;
}

}  // namespace

void speakAnnouncement(const QString& text) {
  if (text.isEmpty()) return;
  SPDConnection* connection = spokenAnnouncementConnection();
  if (!connection) return;
  spd_say(connection, SPD_IMPORTANT, text.toUtf8().constData());
}

}  // namespace nv::platform
