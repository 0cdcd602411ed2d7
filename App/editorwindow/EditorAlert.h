// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one-button alerts an editor window shows: a title, a message and a
// button that only closes it. Shown window-modally through a replaceable
// presenter, so that tests can answer them. Main thread only.
#include <QString>
#include <functional>

class QWidget;

namespace nv {

struct EditorAlert {
  QString title;
  QString message;
  QString button;
  bool operator==(const EditorAlert&) const = default;

  // Shows `alert` over `window` and calls `closed` once the user closes it.
  // Answers an action that takes the alert down without calling `closed`.
  using Presenter =
      std::function<std::function<void()>(QWidget* window, const EditorAlert& alert, std::function<void()> closed)>;

  // The presenter in use; by default a window-modal QMessageBox whose one
  // button has the reject role, so that Escape closes it too.
  static Presenter& presenter();
  static Presenter messageBox();
  static std::function<void()> present(QWidget* window, const EditorAlert& alert, std::function<void()> closed);
};

}  // namespace nv
