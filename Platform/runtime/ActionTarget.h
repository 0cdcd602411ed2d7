// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An object on the focus chain that can take named actions ("copy",
// "applyMarkdownFormat", ...). Widgets implement it beside QWidget; the
// defaults take nothing.
#include <QString>

class QObject;

namespace nv::platform {

class ActionTarget {
 public:
  virtual ~ActionTarget() = default;
  // Whether this target takes `action`; the first one on the chain that does gets it.
  virtual bool respondsToAction(const QString& action) const {
    (void)action;
    return false;
  }
  virtual void performAction(const QString& action, QObject* sender) {
    (void)action;
    (void)sender;
  }
  // Whether a menu item for an action this target takes is enabled.
  virtual bool validateAction(const QString& action) const {
    (void)action;
    return true;
  }
};

}  // namespace nv::platform
