// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/EditorAlert.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace nv {

// Shows alerts through one process-wide presenter kept in a function-local static and handed out
// by reference, so assigning to it changes what later present() calls use. The default opens a
// non-blocking message box and returns a takedown action that shares a flag with the box's
// finished handler.
EditorAlert::Presenter& EditorAlert::presenter() {
  static Presenter current = messageBox();
  return current;
}

EditorAlert::Presenter EditorAlert::messageBox() {
  return [](QWidget* window, const EditorAlert& alert, std::function<void()> closed) -> std::function<void()> {
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(alert.title);
    box->setText(alert.message);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QPushButton* button = box->addButton(alert.button, QMessageBox::RejectRole);
    box->setDefaultButton(button);
    box->setEscapeButton(button);
    // Taken down by its owner: no report.
    auto silenced = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed), silenced](int) {
      if (!*silenced && closed) closed();
    });
    box->open();
    // The flag must be set before close(), which emits finished and would otherwise report. The
    // weak pointer makes a takedown after the box is gone do nothing.
    return [box = QPointer<QMessageBox>(box), silenced] {
      *silenced = true;
      if (box) box->close();
    };
  };
}

std::function<void()> EditorAlert::present(QWidget* window, const EditorAlert& alert, std::function<void()> closed) {
  const Presenter& show = presenter();
  // With an empty presenter nothing is shown, closed is not called, and the returned function is
  // empty, so callers must test it before calling.
  if (!show) return {};
  return show(window, alert, std::move(closed));
}

}  // namespace nv
