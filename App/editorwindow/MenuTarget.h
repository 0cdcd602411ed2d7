// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the chosen item of one open bar menu: each item carries as its tag
// the index of its action here. Lives for one opening. Main thread only.
#include <QObject>
#include <functional>
#include <vector>

class QAction;

namespace nv {

class MenuTarget : public QObject {
 public:
  using QObject::QObject;

  std::vector<std::function<void()>> actions;

  // Runs the action at `sender`'s tag; a tag it never handed out does nothing.
  void run(const QAction* sender) const;
};

}  // namespace nv
