// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv::platform {

namespace {

// Shows alerts, file panels and the print panel as Qt widgets, behind an interface whose
// implementation can be replaced. The run methods block in a nested event loop and share
// runningModal_, so that a second one returns at once with an empty answer. The begin methods
// return immediately and report through a completion. Alerts begun on a window queue in
// windowAlerts_, the front one being the one shown, and the end of one brings up the next. File
// panels are listed in panels_ while open, so that code can close them.
std::unique_ptr<Dialogs>& installedDialogs() {
  static std::unique_ptr<Dialogs> installed;
  return installed;
}

// Kept apart from the installed replacement, so that its alert queues and open panels outlast an
// install and are found again after it.
WidgetDialogs& widgetDialogs() {
  static WidgetDialogs dialogs;
  return dialogs;
}

// The window an application-modal dialog is centred on: the key window's
// frame, else the main window's, else Qt's active window.
QWidget* dialogParent() {
  WindowEnvironment& environment = WindowEnvironment::shared();
  for (SceneWindow* window : {environment.keyWindow(), environment.mainWindow()}) {
    if (window) return window->window();
  }
  return QApplication::activeWindow();
}

// Fills `box` from the alert's texts and buttons; answers the buttons in the order given. Every
// button takes the same role so that the box keeps that order.
QList<QAbstractButton*> configureAlert(QMessageBox& box, const AlertSpec& spec) {
  // Only an informational alert shows the application's icon; a warning keeps the warning sign,
  // and without an application icon the standard information sign stands in.
  const QIcon applicationIcon = QApplication::windowIcon();
  if (spec.informational && !applicationIcon.isNull()) {
    box.setIconPixmap(applicationIcon.pixmap(QSize(64, 64), box.devicePixelRatio()));
  } else {
    box.setIcon(spec.informational ? QMessageBox::Information : QMessageBox::Warning);
  }
  // Plain text: a name or path from outside is never read as markup or a link.
  box.setTextFormat(Qt::PlainText);
  box.setText(spec.messageText);
  box.setInformativeText(spec.informativeText);
  // The informative text has a label of its own, which exists only after a text has been set;
  // hence the lookup at this point, and the test for null.
  if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
    informative->setTextFormat(Qt::PlainText);
  QList<QAbstractButton*> buttons;
  // alertButtons gives at least one title, so first() below always has a button to return.
  for (const QString& title : alertButtons(spec)) buttons.append(box.addButton(title, QMessageBox::ActionRole));
  box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
  // An index outside the list counts as none: 2 is ignored when there are two buttons. A lone
  // button then takes the Escape key; with several, no escape button is set.
  if (spec.escapeButton && *spec.escapeButton >= 0 && *spec.escapeButton < buttons.size()) {
    box.setEscapeButton(buttons[*spec.escapeButton]);
  } else if (buttons.size() == 1) {
    box.setEscapeButton(buttons.first());
  }
  return buttons;
}

// Puts `accessory` between the alert's texts and its buttons.
void addAccessory(QMessageBox& box, QWidget* accessory) {
  // Relies on the message box being laid out as a grid; if it is not, the box stays as it was,
  // without the accessory.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  auto* buttonBox = box.findChild<QDialogButtonBox*>();
  if (!grid || !buttonBox) return;
  int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
  // Read before the button box is taken out, when its position is still known. With the buttons in
  // row 3, the accessory goes to row 3 and the buttons to row 4.
  grid->getItemPosition(grid->indexOf(buttonBox), &row, &column, &rowSpan, &columnSpan);
  grid->removeWidget(buttonBox);
  grid->addWidget(accessory, row, column, 1, columnSpan);
  grid->addWidget(buttonBox, row + 1, column, rowSpan, columnSpan);
}

// A box that ended without a click has no clicked button, which is not in the list and gives
// noButton.
int chosenButton(const QMessageBox& box, const QList<QAbstractButton*>& buttons) {
  const qsizetype index = buttons.indexOf(box.clickedButton());
  return index < 0 ? Dialogs::noButton : int(index);
}

// `path` when it is a folder, else its nearest ancestor that is one.
QString nearestFolder(QString path) {
  // With only /data present, /data/notes/gone goes to /data/notes and then to /data. An empty path
  // comes back empty.
  while (!path.isEmpty() && !QFileInfo(path).isDir()) {
    const QString parent = QFileInfo(path).path();
    // The root is its own parent; without this test the loop would not end there.
    if (parent == path) return {};
    path = parent;
  }
  return path;
}

// The message as a line at the foot of a non-native file dialog.
void addMessageLine(QFileDialog& dialog, const QString& message) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) return;
  auto* line = new QLabel(message, &dialog);
  line->setObjectName(QStringLiteral("openPanelMessage"));
  line->setWordWrap(true);
  // rowCount() is one past the last row, so the line goes below everything, across all columns.
  grid->addWidget(line, grid->rowCount(), 0, 1, grid->columnCount());
}

// An open panel of `spec`, not yet shown: what it may choose, where it
// starts, its button, its filter, its title and message.
QFileDialog* makeOpenPanel(QWidget* parent, const OpenPanelSpec& spec) {
  auto* dialog = new QFileDialog(parent);
  // The widget dialog is needed because addMessageLine puts its label into the dialog's own
  // layout, which a native dialog does not show.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // In a panel for folders alone, allowsMultipleSelection is not consulted.
  if (spec.canChooseDirectories && !spec.canChooseFiles) {
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialog->setFileMode(spec.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  // A read-only panel offers no "New Folder".
  dialog->setOption(QFileDialog::ReadOnly, !spec.canCreateDirectories);
  // A starting folder that is gone (or a file) starts the panel nearby.
  if (const QString start = nearestFolder(spec.directory); !start.isEmpty()) dialog->setDirectory(start);
  if (!spec.prompt.isEmpty()) dialog->setLabelText(QFileDialog::Accept, spec.prompt);
  if (!spec.allowedMimeTypes.isEmpty()) {
    // One filter for all the types together.
    const QMimeDatabase types;
    // Patterns shared by several types are listed once; "*.png" and "*.jpg" join to "*.png *.jpg".
    // A type unknown to the database adds none, and with no patterns at all the panel stays
    // unfiltered.
    QStringList patterns;
    for (const QString& name : spec.allowedMimeTypes) {
      for (const QString& pattern : types.mimeTypeForName(name).globPatterns())
        if (!patterns.contains(pattern)) patterns.append(pattern);
    }
    if (!patterns.isEmpty()) dialog->setNameFilter(patterns.join(u' '));
  }
  if (!spec.title.isEmpty()) dialog->setWindowTitle(spec.title);
  if (!spec.message.isEmpty()) {
    // A panel with a message but no title shows the message in both places.
    if (spec.title.isEmpty()) dialog->setWindowTitle(spec.message);
    addMessageLine(*dialog, spec.message);
  }
  return dialog;
}

// A save panel of `spec`, not yet shown: the type's filter and default
// suffix, the suggested name in the folder, the replace confirmation and the
// checkbox below the fields.
QFileDialog* makeSavePanel(QWidget* parent, const SavePanelSpec& spec, QCheckBox** checkbox) {
  auto* dialog = new QFileDialog(parent);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setOption(QFileDialog::ReadOnly, !spec.canCreateDirectories);
  // For application/pdf this gives the filter "PDF (*.pdf)", and a typed name "report" becomes
  // "report.pdf". An unknown type has no suffix and sets neither.
  const QString suffix = QMimeDatabase().mimeTypeForName(spec.mimeType).preferredSuffix();
  if (!suffix.isEmpty()) {
    dialog->setNameFilter(suffix.toUpper() + QStringLiteral(" (*.") + suffix + u')');
    dialog->setDefaultSuffix(suffix);
  }
  if (const QString start = nearestFolder(spec.directory); !start.isEmpty()) dialog->setDirectory(start);
  // Comes after setDirectory, so that the suggested name stands for a file in the starting folder.
  dialog->selectFile(spec.suggestedName);
  *checkbox = nullptr;
  auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
  // Without a title or a grid, *checkbox stays null, which savePanelResult reads as unchecked.
  if (!spec.checkboxTitle.isEmpty() && grid) {
    auto* accessory = new QWidget(dialog);
    auto* column = new QVBoxLayout(accessory);
    column->setContentsMargins(20, 10, 20, 10);
    *checkbox = new QCheckBox(spec.checkboxTitle, accessory);
    (*checkbox)->setObjectName(QStringLiteral("savePanelCheckbox"));
    (*checkbox)->setChecked(spec.checkboxChecked);
    column->addWidget(*checkbox);
    grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
  }
  return dialog;
}

// The checkbox is reported even after a cancel, but the path is filled in only on acceptance. The
// dialog must still exist, as both are read from its widgets.
SavePanelResult savePanelResult(QFileDialog& dialog, int result, const QCheckBox* checkbox) {
  SavePanelResult answer;
  answer.checked = checkbox && checkbox->isChecked();
  const QStringList chosen = dialog.selectedFiles();
  if (result == QDialog::Accepted && !chosen.isEmpty()) answer.path = chosen.first();
  return answer;
}

}  // namespace

Dialogs& Dialogs::shared() {
  Q_ASSERT(isMainThread());
  if (const std::unique_ptr<Dialogs>& installed = installedDialogs()) return *installed;
  return widgetDialogs();
}

// Hands back the previous implementation, which is destroyed if the caller drops it. Installing
// null makes shared() fall back to the widget dialogs.
std::unique_ptr<Dialogs> Dialogs::install(std::unique_ptr<Dialogs> dialogs) {
  Q_ASSERT(isMainThread());
  return std::exchange(installedDialogs(), std::move(dialogs));
}

QStringList alertButtons(const AlertSpec& spec) {
  if (!spec.buttons.isEmpty()) return spec.buttons;
  return {QCoreApplication::translate("Dialogs", "OK")};
}

int WidgetDialogs::runAlert(const AlertSpec& spec) {
  Q_ASSERT(isMainThread());
  // Gives the same answer as a box closed without a button, so a caller cannot tell the two apart.
  if (runningModal_) return noButton;
  QMessageBox box(dialogParent());
  const QList<QAbstractButton*> buttons = configureAlert(box, spec);
  box.setWindowModality(Qt::ApplicationModal);
  // exec() keeps delivering events, so other code can call in here meanwhile; the flag turns it
  // away and is restored on every way out.
  const QScopedValueRollback running(runningModal_, true);
  box.exec();
  return chosenButton(box, buttons);
}

// One alert from beginAlert to its completion, shared by the handle, the window's queue and the
// box's finished handler. `box` is null while the alert waits, and again once the box has been
// deleted.
struct WidgetDialogs::WaitingAlert {
  AlertSpec spec;
  std::function<void(int button)> completion;
  QPointer<QMessageBox> box;
  // The button an end from code chose.
  std::optional<int> endedWith;
  // Set before the completion is called, so that it runs at most once, whether a click or the
  // handle ends the alert.
  bool ended = false;
};

AlertHandle WidgetDialogs::beginAlert(QWidget* window, const AlertSpec& spec,
                                      std::function<void(int button)> completion) {
  Q_ASSERT(isMainThread());
  auto alert = std::make_shared<WaitingAlert>();
  alert->spec = spec;
  alert->completion = std::move(completion);
  AlertHandle handle([this, alert, page = QPointer(window)](int response) {
    if (alert->ended) return;
    // Stored before done(), which emits finished at once; the handler there reads it and calls the
    // completion.
    alert->endedWith = buttonOfResponse(response);
    if (alert->box) {
      alert->box->done(QDialog::Rejected);
      return;
    }
    // Still waiting behind another alert: it never shows.
    alert->ended = true;
    for (auto& [owner, queue] : windowAlerts_) {
      if (owner == page) std::erase(queue, alert);
    }
    if (alert->completion) alert->completion(*alert->endedWith);
  });
  // An alert without a window does not queue; it shows at once, even beside others.
  if (!window) {
    showAlert(nullptr, alert);
    return handle;
  }
  // Dropping emptied queues matters for the search below: an entry that is found means an alert is
  // showing or about to show, so the new one has to wait.
  std::erase_if(windowAlerts_, [](const auto& entry) { return !entry.first || entry.second.empty(); });
  for (auto& [owner, queue] : windowAlerts_) {
    if (owner == window) {
      queue.push_back(alert);
      return handle;
    }
  }
  // Queued before it is shown, because alertEnded removes the front entry when the box finishes.
  windowAlerts_.emplace_back(window, std::vector{alert});
  showAlert(window, alert);
  return handle;
}

void WidgetDialogs::showAlert(QWidget* window, std::shared_ptr<WaitingAlert> alert) {
  auto* box = new QMessageBox(window ? window : dialogParent());
  // Deletion is deferred until control returns to the event loop, so the finished handler can
  // still read the box.
  box->setAttribute(Qt::WA_DeleteOnClose);
  const QList<QAbstractButton*> buttons = configureAlert(*box, alert->spec);
  // The layout makes the accessory a child of the box, which therefore deletes it along with
  // itself.
  if (alert->spec.accessory) addAccessory(*box, alert->spec.accessory);
  box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  alert->box = box;
  QObject::connect(box, &QMessageBox::finished, box, [this, box, buttons, alert, page = QPointer(window)](int) {
    if (alert->ended) return;
    alert->ended = true;
    // The handle's answer comes first, since a box closed by done() has no clicked button.
    const int button = alert->endedWith.value_or(chosenButton(*box, buttons));
    // The queue moves on before the completion runs, so that an alert begun inside the completion
    // finds it up to date: it shows at once if nothing waits, else it lines up behind.
    if (page) alertEnded(page);
    if (alert->completion) alert->completion(button);
  });
  box->open();
}

// The alert shown on `window` has ended: the one behind it, if any, shows on
// a later turn (the first still waiting then, as others may end meanwhile).
void WidgetDialogs::alertEnded(QWidget* window) {
  for (auto& [owner, queue] : windowAlerts_) {
    if (owner != window || queue.empty()) continue;
    queue.erase(queue.begin());
    // The window is the timer's context, so nothing fires once it is destroyed. The front alert
    // may already have a box: if the waiting ones were ended and a new one begun before this turn,
    // that one has been shown directly.
    QTimer::singleShot(0, window, [this, page = QPointer(window)] {
      for (auto& [shownOn, waiting] : windowAlerts_) {
        if (shownOn == page && !waiting.empty() && !waiting.front()->box) showAlert(page, waiting.front());
      }
    });
    return;
  }
}

// An empty list means cancelled, or refused because another blocking dialog is running.
QStringList WidgetDialogs::runOpenPanel(const OpenPanelSpec& spec) {
  Q_ASSERT(isMainThread());
  if (runningModal_) return {};
  const std::unique_ptr<QFileDialog> dialog(makeOpenPanel(dialogParent(), spec));
  dialog->setWindowModality(Qt::ApplicationModal);
  // Listed while exec() runs, so that closeOpenPanels, called from the nested event loop, can end
  // it.
  panels_.append(dialog.get());
  const QScopedValueRollback running(runningModal_, true);
  const int result = dialog->exec();
  panels_.removeIf([&dialog](const QPointer<QWidget>& panel) { return !panel || panel == dialog.get(); });
  if (result != QDialog::Accepted) return {};
  return dialog->selectedFiles();
}

void WidgetDialogs::beginOpenPanel(QWidget* window, const OpenPanelSpec& spec,
                                   std::function<void(const QStringList& paths)> completion) {
  Q_ASSERT(isMainThread());
  // The panel is attached to the top-level window that contains the given widget.
  QFileDialog* dialog = makeOpenPanel(window ? window->window() : dialogParent(), spec);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  panels_.append(dialog);
  QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog, completion = std::move(completion)](int result) {
    panels_.removeIf([dialog](const QPointer<QWidget>& panel) { return !panel || panel == dialog; });
    // The choice is read here, while the dialog still exists; a cancelled panel reports an empty
    // list.
    const QStringList chosen = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    if (completion) completion(chosen);
  });
  dialog->open();
}

SavePanelResult WidgetDialogs::runSavePanel(const SavePanelSpec& spec) {
  Q_ASSERT(isMainThread());
  if (runningModal_) return {};
  QCheckBox* checkbox = nullptr;
  const std::unique_ptr<QFileDialog> dialog(makeSavePanel(dialogParent(), spec, &checkbox));
  dialog->setWindowModality(Qt::ApplicationModal);
  panels_.append(dialog.get());
  const QScopedValueRollback running(runningModal_, true);
  const int result = dialog->exec();
  // Taken off the list before the dialog is destroyed on return; entries whose panel is already
  // gone are dropped as well.
  panels_.removeIf([&dialog](const QPointer<QWidget>& panel) { return !panel || panel == dialog.get(); });
  return savePanelResult(*dialog, result, checkbox);
}

void WidgetDialogs::beginSavePanel(QWidget* window, const SavePanelSpec& spec,
                                   std::function<void(const SavePanelResult&)> completion) {
  Q_ASSERT(isMainThread());
  QCheckBox* checkbox = nullptr;
  QFileDialog* dialog = makeSavePanel(window ? window->window() : dialogParent(), spec, &checkbox);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  panels_.append(dialog);
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [this, dialog, checkbox, completion = std::move(completion)](int result) {
                     panels_.removeIf([dialog](const QPointer<QWidget>& panel) { return !panel || panel == dialog; });
                     const SavePanelResult answer = savePanelResult(*dialog, result, checkbox);
                     if (completion) completion(answer);
                   });
  dialog->open();
}

// The dialog keeps the printer's pointer and writes the chosen settings to it, so the printer must
// outlive the dialog. This panel is not entered in panels_, so closeOpenPanels leaves it open.
void WidgetDialogs::beginPrintPanel(QWidget* window, QPrinter* printer, std::function<void(bool accepted)> completion) {
  Q_ASSERT(isMainThread());
  auto* dialog = new QPrintDialog(printer, window ? window->window() : dialogParent());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  QObject::connect(dialog, &QDialog::finished, dialog, [completion = std::move(completion)](int result) {
    if (completion) completion(result == QDialog::Accepted);
  });
  dialog->open();
}

QList<QWidget*> WidgetDialogs::openPanels() const {
  QList<QWidget*> shown;
  for (const QPointer<QWidget>& panel : panels_) {
    if (panel) shown.append(panel.data());
  }
  return shown;
}

void WidgetDialogs::closeOpenPanels() {
  Q_ASSERT(isMainThread());
  // Goes over a copy, because reject() runs the finished handlers, which remove entries from
  // panels_. Each panel then reports a cancel to its caller.
  for (QWidget* panel : openPanels()) {
    if (auto* dialog = qobject_cast<QDialog*>(panel)) dialog->reject();
  }
}

}  // namespace nv::platform
