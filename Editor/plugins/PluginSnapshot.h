// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one input of a plugin run: the API, the scope, the text and selection,
// the form parameters, and by API and permission the workspace, the answers
// to earlier host requests and the event that started the run. Built freely;
// validate() decides whether a snapshot is acceptable, and decoding ends in
// it.
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"
#include "Editor/plugins/PluginHostEvent.h"
#include "Editor/plugins/PluginHostResponse.h"
#include "Editor/plugins/PluginParameters.h"
#include "Editor/plugins/PluginScope.h"
#include "Editor/plugins/PluginWorkspaceSnapshot.h"

namespace nv {

// A range of the snapshot's text in UTF-16 offsets, half-open.
struct PluginSelection {
  qint64 start = 0;
  qint64 end = 0;

  JSONValue toJSON() const;
  static PluginSelection decode(const JSONDecoder& decoder);
  friend bool operator==(const PluginSelection&, const PluginSelection&) = default;
};

struct PluginSnapshot {
  static constexpr int maxResponses = 8;

  int api = 1;
  PluginScope scope = PluginScope::document;
  QString text;  // the selected fragment, or the whole document
  PluginSelection selection;
  std::optional<PluginParameters> params;                    // from API 2
  std::optional<PluginWorkspaceSnapshot> workspace;          // API 3, optional at API 4
  std::optional<std::vector<PluginHostResponse>> responses;  // API 4
  std::optional<PluginHostEvent> event;                      // API 4

  // The rules in order: the API, parameters, workspace and scope, responses
  // and event, the workspace's own rules, the parameter size, the text and
  // encoded sizes (1 MiB each), the selection's range, then a selection
  // scope's selection. Throws PluginKitError, always at "".
  void validate() const;

  // "api", "scope", "text", "selection", then each present optional member.
  JSONValue toJSON() const;
  // "api" first, then the member set of that API, the members, validate().
  static PluginSnapshot decode(const JSONDecoder& decoder);

  friend bool operator==(const PluginSnapshot&, const PluginSnapshot&) = default;
};

// Whether [start, end) lies in `text` (0 <= start <= end <= length) with
// neither end inside a surrogate pair or a CR LF.
bool isTextRange(QStringView text, qint64 start, qint64 end);

}  // namespace nv
