// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/updates/UpdateWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "Platform/window/Dialogs.h"

namespace nv::platform {

namespace {

// Shows an available update in a non-modal dialog and reports the user's choice. The constructor
// builds all the widgets; the buttons, Escape and closing the window all end at chosen_, which is
// emptied before it is called, so the callback runs at most once whichever paths follow each
// other. WidgetUpdaterInterface opens these windows without keeping them, and passes alerts on to
// Dialogs.
QLabel* selectableLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // QLabel otherwise guesses the format and would render text that looks like HTML.
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  label->setWordWrap(true);
  return label;
}

}  // namespace

UpdateWindow::UpdateWindow(const QString& productName, const QString& currentShortVersion,
                           const QString& currentVersion, const UpdateItem& item,
                           std::function<void(UpdaterUserInterface::Choice)> chosen, QWidget* parent)
    : QDialog(parent), chosen_(std::move(chosen)) {
  setWindowTitle(QCoreApplication::translate("SoftwareUpdate", "Software Update"));
  setModal(false);
  // showUpdate keeps no pointer and sets no parent, so closing is what frees the window.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(
      QCoreApplication::translate("SoftwareUpdate", "A new version of %1 is available!").arg(productName), this);
  heading->setTextFormat(Qt::PlainText);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  layout->addWidget(heading);
  // The texts go into one arg call, which fills all places in a single pass: a "%2" inside the
  // product name stays as it is, where chained calls would replace it.
  layout->addWidget(
      selectableLabel(QCoreApplication::translate(
                          "SoftwareUpdate",
                          "%1 %2 (%3) is available; you have %4 (%5). Get it from its download page or from where you "
                          "installed %1.")
                          .arg(productName, item.shortVersion, item.version, currentShortVersion, currentVersion),
                      this));
  auto* notes = new QPlainTextEdit(this);
  notes->setObjectName(QStringLiteral("notes"));
  notes->setReadOnly(true);
  notes->setPlainText(item.notes);
  // The stretch of 1 gives the notes the extra height when the window grows.
  layout->addWidget(notes, 1);
  auto* package = selectableLabel(item.packageAddress, this);
  package->setObjectName(QStringLiteral("packageAddress"));
  layout->addWidget(package);
  auto* digest = selectableLabel(QStringLiteral("SHA-256: ") + item.packageSHA256, this);
  digest->setObjectName(QStringLiteral("packageSHA256"));
  layout->addWidget(digest);

  auto* buttons = new QHBoxLayout();
  // A critical update cannot be skipped, only postponed or opened.
  if (!item.critical) {
    auto* skip = new QPushButton(QCoreApplication::translate("SoftwareUpdate", "Skip This Version"), this);
    connect(skip, &QPushButton::clicked, this, [this] { answer(UpdaterUserInterface::Choice::skipThisVersion); });
    buttons->addWidget(skip);
  }
  buttons->addStretch(1);
  auto* later = new QPushButton(QCoreApplication::translate("SoftwareUpdate", "Remind Me Later"), this);
  connect(later, &QPushButton::clicked, this, [this] { answer(UpdaterUserInterface::Choice::remindMeLater); });
  buttons->addWidget(later);
  auto* open = new QPushButton(QCoreApplication::translate("SoftwareUpdate", "Open Download Page"), this);
  open->setDefault(true);
  // Copied into the handler below, since `item` is a reference that may be gone by the time of the
  // click.
  const QUrl page(item.releasePage);
  connect(open, &QPushButton::clicked, this, [this, page] {
    if (page.scheme() == QLatin1String("https")) QDesktopServices::openUrl(page);
    answer(UpdaterUserInterface::Choice::openDownloadPage);
  });
  buttons->addWidget(open);
  layout->addLayout(buttons);
  resize(520, 420);
}

UpdateWindow::~UpdateWindow() = default;

void UpdateWindow::answer(UpdaterUserInterface::Choice choice) {
  // Emptied before the call, so a close or reject that follows finds nothing left to run.
  if (auto chosen = std::exchange(chosen_, nullptr)) chosen(choice);
  // The result is Accepted for every choice; the answer travels only through the callback.
  QDialog::done(QDialog::Accepted);
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
  // Must come before the base handler, which calls reject() on a visible dialog; that leads to
  // answer(), which then finds chosen_ empty and only finishes the dialog.
  if (auto chosen = std::exchange(chosen_, nullptr)) chosen(UpdaterUserInterface::Choice::remindMeLater);
  QDialog::closeEvent(event);
}

// QDialog turns Escape into reject(), so it counts as postponing.
void UpdateWindow::reject() { answer(UpdaterUserInterface::Choice::remindMeLater); }

void WidgetUpdaterInterface::showUpdate(const QString& productName, const QString& currentShortVersion,
                                        const QString& currentVersion, const UpdateItem& item,
                                        std::function<void(Choice)> chosen) {
  auto* window = new UpdateWindow(productName, currentShortVersion, currentVersion, item, std::move(chosen));
  window->show();
  // Showing alone can leave the window behind others or without the focus.
  window->raise();
  window->activateWindow();
}

void WidgetUpdaterInterface::showAlert(const QString& title, const QString& text) {
  Dialogs::shared().runAlert(AlertSpec{title, text, {}, std::nullopt, true, {}});
}

}  // namespace nv::platform
