// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/QuickOpenFocus.h"

#include "Editor/workspace/QuickOpenModel.h"

namespace nv {

// Gives every caller the same key object, which is made on the first call and then kept.
const platform::FocusedValueKey<QuickOpenModel*>& quickOpenKey() {
  static const platform::FocusedValueKey<QuickOpenModel*> key(QStringLiteral("quickOpen"));
  return key;
}

}  // namespace nv
