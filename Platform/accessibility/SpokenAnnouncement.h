// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Speaks a short text to the user through speech-dispatcher at its
// "important" priority, interrupting less urgent speech. Without a
// connection to the speech service nothing is spoken. Main thread.
#include <QString>

namespace nv::platform {

void speakAnnouncement(const QString& text);

}  // namespace nv::platform
