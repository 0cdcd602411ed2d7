// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// At start, the text earlier runs kept in the recovery folder because its
// note could not be saved: one alert names the copies not offered before,
// and "Open" shows each in a document window. The copies stay where they
// are until the user moves or deletes them; each is offered once. Main
// thread only.
#include "Platform/files/UserDefaults.h"

namespace nv::RecoveredText {

// "recoveredTextOffered": the copies already offered.
QString offeredKey();

// Offers the copies not offered before; nothing when there are none.
void offer(platform::UserDefaults& defaults);

}  // namespace nv::RecoveredText
