// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The alert that tells the user about a failed operation: the error's
// sentence as the message, its reason (when it has one) as the text below,
// and one "OK" button. The caller shows it.
#include <QString>

#include "Platform/files/FileError.h"
#include "Platform/window/Dialogs.h"

namespace nv {

platform::AlertSpec makeErrorAlert(const QString& description, const QString& reason = {});
platform::AlertSpec makeErrorAlert(const platform::FileError& error);

}  // namespace nv
