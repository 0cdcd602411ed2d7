// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The updater's windows: the update window and its alerts, replaceable so
// that tests answer in place of a user. Main thread only.
#include <QString>
#include <functional>

#include "Platform/updates/UpdateItem.h"

namespace nv::platform {

class UpdaterUserInterface {
 public:
  enum class Choice { openDownloadPage, skipThisVersion, remindMeLater };

  virtual ~UpdaterUserInterface() = default;
  // Shows the update; `chosen` runs once when the user answers or the
  // window closes (remindMeLater). Non-modal.
  virtual void showUpdate(const QString& productName, const QString& currentShortVersion, const QString& currentVersion,
                          const UpdateItem& item, std::function<void(Choice)> chosen) = 0;
  // An application-modal alert.
  virtual void showAlert(const QString& title, const QString& text) = 0;
};

// The widgets: the "Software Update" window, alerts through Dialogs.
class WidgetUpdaterInterface : public UpdaterUserInterface {
 public:
  void showUpdate(const QString& productName, const QString& currentShortVersion, const QString& currentVersion,
                  const UpdateItem& item, std::function<void(Choice)> chosen) override;
  void showAlert(const QString& title, const QString& text) override;
};

}  // namespace nv::platform
