// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/look/LookString.h"

#include "App/look/TypographyKeys.h"
#include "Platform/files/UserDefaults.h"

namespace nv {

// Checks the key against lookKeys before touching the settings, so unrelated settings cannot be
// read through it.
std::optional<QString> lookString(const QString& key, const platform::UserDefaults& defaults) {
  if (!lookKeys().contains(key)) return std::nullopt;
  return defaults.string(key);
}

}  // namespace nv
