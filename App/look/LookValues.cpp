// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/look/LookValues.h"

#include "App/look/LookString.h"
#include "App/look/TypographyKeys.h"

namespace nv {

// Asks lookString for each of lookKeys() and keeps only the answers, so a missing key means no
// stored value.
LookValues lookValues(const platform::UserDefaults& defaults) {
  LookValues values;
  for (const QString& key : lookKeys()) {
    if (std::optional<QString> value = lookString(key, defaults)) values.insert(key, *value);
  }
  return values;
}

}  // namespace nv
