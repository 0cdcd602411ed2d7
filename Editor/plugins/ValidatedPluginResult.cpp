// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/ValidatedPluginResult.h"

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"

namespace nv {

bool sameUtf8(const QString& a, const QString& b) {
  // Lone surrogates are the only units whose UTF-8 forms can agree while the
  // texts differ.
  return a == b || (a.size() == b.size() && a.toUtf8() == b.toUtf8());
}

const QString& ValidatedPluginResult::apply(const QString& current) const {
  if (!sameUtf8(current, original)) throw PluginKitError(plugincode::stale, "Input changed after result validation.");
  return expectedText;
}

}  // namespace nv
