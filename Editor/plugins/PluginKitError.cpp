// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginKitError.h"

#include <utility>

namespace nv {

// Encodes message_ rather than the moved-from parameter, so what() can return a pointer that lasts
// as long as the error.
PluginKitError::PluginKitError(QString code, QString message, QString path, QString subject)
    : code_(std::move(code)),
      message_(std::move(message)),
      path_(std::move(path)),
      subject_(std::move(subject)),
      messageUtf8_(message_.toUtf8()) {}

}  // namespace nv
