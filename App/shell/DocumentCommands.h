// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document items of the File menu: New, Open…, Open Recent (the recent
// files, then Clear Menu) after the new-item commands; Close (the key
// window, whatever its kind) at the close place; Save…, Save As… and Revert
// to Saved, on the key window's document, at the save place. Main thread only.
#include <QStringList>

#include "Platform/window/CommandGroup.h"

namespace nv {

class AppDocumentController;

class DocumentCommands : public platform::CommandGroup {
 public:
  explicit DocumentCommands(AppDocumentController& controller);

  void build(platform::CommandItems& items) override;

  // Asks for Markdown files, starting in the key document's folder, and
  // opens each chosen one; a cancelled panel does nothing.
  void openFromPanel();

 private:
  AppDocumentController& controller_;
};

}  // namespace nv
