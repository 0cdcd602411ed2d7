// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The appearance values of a page's look as text, read once from a settings
// suite, so that a look can be made from a suite or from values another
// reader gathered (the file manager's preview).
#include <QMap>
#include <QString>

namespace nv {

namespace platform {
class UserDefaults;
}

// Key of lookKeys() → the stored value as lookString gives it.
using LookValues = QMap<QString, QString>;

// The nine look keys of `defaults` that hold a value; absent keys are left out.
LookValues lookValues(const platform::UserDefaults& defaults);

}  // namespace nv
