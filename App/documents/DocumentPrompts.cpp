// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/documents/DocumentPrompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace nv {

// Each question becomes a heap-allocated Qt dialog that deletes itself, opens without blocking and
// hands its answer to the caller's completion from the finished signal. open_ holds weak pointers
// to these dialogs so that the dismiss methods can reach the ones still showing; pointers to
// deleted dialogs turn null and are pruned when the next dialog is added. Dismissing goes through
// reject(), which also emits finished, so a dismissed question answers its completion by the same
// path as a click.
void WidgetDocumentPrompts::alert(const DocumentAlert& alert, std::function<void(int button)> completion) {
  auto* box = new QMessageBox(window_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setIcon(QMessageBox::Warning);
  box->setText(alert.message);
  box->setInformativeText(alert.informativeText);
  box->setWindowModality(window_ ? Qt::WindowModal : Qt::ApplicationModal);
  QList<QAbstractButton*> buttons;
  for (int i = 0; i < alert.buttons.size(); ++i) {
    QPushButton* button = box->addButton(alert.buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    if (i == 0) box->setDefaultButton(button);
    buttons.append(button);
  }
  // Escape answers the last button (Cancel, Decide Later), as closing does;
  // with two reject buttons the box would otherwise pick none.
  if (!buttons.isEmpty()) box->setEscapeButton(buttons.last());
  open_.removeAll(QPointer<QDialog>());
  open_.append(box);
  // clickedButton() is null when the box ends through reject(), so indexOf gives -1 and the last
  // button is answered: index 2 of three. An empty button list answers -1.
  QObject::connect(box, &QMessageBox::finished, box, [box, buttons, completion = std::move(completion)](int) {
    const int index = int(buttons.indexOf(box->clickedButton()));
    if (completion) completion(index < 0 ? int(buttons.size()) - 1 : index);
  });
  box->open();
}

void WidgetDocumentPrompts::savePanel(const QString& suggestedPath,
                                      std::function<void(std::optional<QString>)> completion) {
  auto* dialog = new QFileDialog(window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // A whole path also sets the folder the panel shows.
  dialog->selectFile(suggestedPath);
  dialog->setWindowModality(window_ ? Qt::WindowModal : Qt::ApplicationModal);
  open_.removeAll(QPointer<QDialog>());
  open_.append(dialog);
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, completion = std::move(completion)](int result) {
    const QStringList files = dialog->selectedFiles();
    if (!completion) return;
    if (result == QDialog::Accepted && !files.isEmpty()) {
      completion(files.first());
    } else {
      completion(std::nullopt);
    }
  });
  dialog->open();
}

void WidgetDocumentPrompts::dismissAll() {
  // Emptying open_ first lets a completion run by reject() open a new dialog without disturbing
  // this loop or having that dialog dismissed too.
  const QList<QPointer<QDialog>> open = std::exchange(open_, {});
  for (const QPointer<QDialog>& dialog : open) {
    if (dialog && dialog->isVisible()) dialog->reject();
  }
}

void WidgetDocumentPrompts::dismiss(const DocumentAlert& alert) {
  // A copy, because reject() runs the completion, which may change open_.
  const QList<QPointer<QDialog>> open = open_;
  for (const QPointer<QDialog>& dialog : open) {
    auto* box = qobject_cast<QMessageBox*>(dialog.data());
    // Boxes are matched by message text alone. The visibility test skips a box that has already
    // finished but still awaits deletion, so it does not answer twice.
    if (box && box->isVisible() && box->text() == alert.message) box->reject();
  }
}

}  // namespace nv
