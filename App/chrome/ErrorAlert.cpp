// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/ErrorAlert.h"

namespace nv {

// Builds an alert as plain data without showing it; the file error overload passes on only the
// localized description, leaving the reason empty.
platform::AlertSpec makeErrorAlert(const QString& description, const QString& reason) {
  platform::AlertSpec spec;
  spec.messageText = description;
  spec.informativeText = reason;
  return spec;
}

platform::AlertSpec makeErrorAlert(const platform::FileError& error) {
  return makeErrorAlert(error.localizedDescription());
}

}  // namespace nv
