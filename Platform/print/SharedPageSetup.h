// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page setup every print and PDF export starts from: the default
// printer's paper and orientation, else Letter where the measurement system
// is American and A4 elsewhere. Callers get copies. Main thread only.
#include <QPageLayout>

namespace nv::platform::SharedPageSetup {

QPageLayout current();
// Replaces the setup (tests); a null layout goes back to the default.
void set(const QPageLayout& layout);

}  // namespace nv::platform::SharedPageSetup
