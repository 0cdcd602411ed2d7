// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns a plugin's answer into a ValidatedPluginResult against the snapshot
// it answers: the snapshot's own rules, the 1 MiB encoded size, then the
// rules of the result's kind; the first failure is thrown, at "".
#include <QByteArrayView>
#include <QString>
#include <vector>

#include "Editor/plugins/PluginEdit.h"
#include "Editor/plugins/PluginResult.h"
#include "Editor/plugins/PluginTextAction.h"
#include "Editor/plugins/ValidatedPluginResult.h"

namespace nv {

struct PluginSnapshot;

namespace PluginResultValidator {

// Reads the result strictly (at most 1 MiB), then validates it.
ValidatedPluginResult validate(QByteArrayView result, const PluginSnapshot& snapshot);
ValidatedPluginResult validate(const PluginResult& result, const PluginSnapshot& snapshot);

// A text result as edits: replace gives one edit over the whole text, insert
// one insertion at the selection's end; no edits when nothing would change.
std::vector<PluginEdit> edits(const QString& text, PluginTextAction action, const PluginSnapshot& snapshot);

}  // namespace PluginResultValidator

}  // namespace nv
