// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The messages about a typed item name that the workspace's file errors
// show, looked up in the current language on every call.
#include <QString>

namespace nv {

// “name” can’t be used as a name.
QString invalidItemNameMessage(const QString& name);
// There’s already an item named “name” here.
QString duplicateItemNameMessage(const QString& name);

}  // namespace nv
