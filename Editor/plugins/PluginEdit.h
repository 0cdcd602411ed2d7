// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One replacement in a snapshot's text: UTF-16 offsets, half-open, and the
// text that takes their place (start equals end for an insertion).
#include <QString>
#include <QtGlobal>
#include <vector>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"
#include "Editor/plugins/PluginScope.h"

namespace nv {

struct PluginEdit {
  qint64 start = 0;
  qint64 end = 0;
  QString text;

  // Whether the edits must be shown for review before they apply: always in
  // document scope; in selection scope when the change spans more than 2048
  // UTF-16 units (replaced plus inserted) or the replacements hold more than
  // 40 line breaks (a CR LF counts once).
  static bool requiresV1Preview(const std::vector<PluginEdit>& edits, PluginScope scope);

  // {"start", "end", "text"}.
  JSONValue toJSON() const;
  static PluginEdit decode(const JSONDecoder& decoder);
  friend bool operator==(const PluginEdit&, const PluginEdit&) = default;
};

}  // namespace nv
