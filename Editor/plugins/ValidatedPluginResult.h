// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A result that passed validation against its snapshot, with the text the
// document must have now (`original`) and the text it will have after
// (`expectedText`).
#include <QString>
#include <utility>

#include "Editor/plugins/PluginResult.h"

namespace nv {

struct ValidatedPluginResult {
  PluginResult result;  // edits that change nothing are noop; errors cleaned
  QString expectedText;
  QString original;

  bool isNoop() const { return result.as<PluginResult::Noop>() != nullptr; }

  // `expectedText` when `current` is byte for byte (UTF-8) the original;
  // else "stale", "Input changed after result validation.".
  const QString& apply(const QString& current) const;

  friend bool operator==(const ValidatedPluginResult&, const ValidatedPluginResult&) = default;
};

// Whether the UTF-8 forms of the texts are equal.
bool sameUtf8(const QString& a, const QString& b);

}  // namespace nv
