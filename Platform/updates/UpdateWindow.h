// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Software Update" window: what is new, the notes as plain text, where
// the package is and its SHA-256, and three answers. It never loads
// anything. Main thread only.
#include <QDialog>
#include <functional>

#include "Platform/updates/UpdaterUserInterface.h"

namespace nv::platform {

class UpdateWindow : public QDialog {
  Q_OBJECT

 public:
  UpdateWindow(const QString& productName, const QString& currentShortVersion, const QString& currentVersion,
               const UpdateItem& item, std::function<void(UpdaterUserInterface::Choice)> chosen,
               QWidget* parent = nullptr);
  ~UpdateWindow() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void answer(UpdaterUserInterface::Choice choice);
  std::function<void(UpdaterUserInterface::Choice)> chosen_;
};

}  // namespace nv::platform
