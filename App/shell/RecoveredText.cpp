// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/RecoveredText.h"

#include <QCoreApplication>
#include <QStringList>

#include "App/shell/AppDocumentController.h"
#include "Platform/files/Paths.h"
#include "Platform/files/RecoveryCopy.h"
#include "Platform/window/Dialogs.h"

namespace nv::RecoveredText {

QString offeredKey() { return QStringLiteral("recoveredTextOffered"); }

void offer(platform::UserDefaults& defaults) {
  // A key that was never stored gives an invalid QVariant, whose string list is empty, so every
  // copy then counts as new.
  const QStringList offered = defaults.object(offeredKey()).value_or(QVariant()).toStringList();
  QStringList fresh;
  // With a.md and b.md in the recovery folder and a.md already recorded, only b.md is offered.
  for (const QString& copy : platform::recoveryCopies())
    if (!offered.contains(copy)) fresh.append(copy);
  if (fresh.isEmpty()) return;
  QStringList names;
  for (const QString& copy : fresh) names.append(u'“' + platform::paths::lastComponent(copy) + u'”');
  platform::AlertSpec spec;
  spec.messageText = QCoreApplication::translate("RecoveredText", "Norvel kept text it couldn’t save to its note.");
  // Both values go into a single `arg` call, which replaces the markers in one pass; with chained
  // calls, a file name containing "%2" would itself be filled in.
  spec.informativeText = QCoreApplication::translate("RecoveredText",
                                                     "%1 could not be written to its folder when Norvel last closed. "
                                                     "The text is kept in %2.")
                             .arg(names.join(QStringLiteral(", ")), platform::recoveryFolder());
  // The order matters: the handler gets the button's index, so Open is 0 and Later is 1, the same
  // index `escapeButton` names.
  spec.buttons = {QCoreApplication::translate("RecoveredText", "Open"),
                  QCoreApplication::translate("RecoveredText", "Later")};
  spec.escapeButton = 1;
  // The handler holds its own copy of `fresh` but only a reference to `defaults`, so the store
  // must still exist when the user answers.
  platform::Dialogs::shared().beginAlert(nullptr, spec, [fresh, &defaults](int button) {
    // "Later" offers them again at the next start.
    if (button != 0) return;
    // Copies deleted since drop out of the record.
    defaults.set(platform::recoveryCopies(), offeredKey());
    // The record is written before this, so a copy that fails to open, or finds no document
    // controller, is not offered again.
    if (AppDocumentController* documents = AppDocumentController::shared())
      for (const QString& copy : fresh) documents->openPresentingError(copy, true);
  });
}

}  // namespace nv::RecoveredText
