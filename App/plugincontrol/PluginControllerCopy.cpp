// SPDX-License-Identifier: GPL-3.0-or-later
// Copying what a plugin showed: only the text of a run that is still current,
// as plain text on the clipboard. A run whose document changed since is
// closed instead, and the clipboard keeps what it held.
#include <QString>
#include <memory>

#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginControllerInvocation.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/pasteboard/PasteboardItem.h"

namespace nv {

bool PluginController::authorizeCopy(const std::shared_ptr<Invocation>& invocation) {
  const std::optional<Phase>& phase = phase_.peek();
  if (!invocation || (phase != Phase::result && phase != Phase::preview)) return false;
  try {
    ensureCurrent(*invocation);
  } catch (...) {
    closeForDocumentChange(invocation->id);
    return false;
  }
  return true;
}

bool PluginController::copyOutput(const std::shared_ptr<Invocation>& invocation) {
  if (!invocation || phase_.peek() != Phase::result || !invocation->output || !authorizeCopy(invocation)) return false;
  const QString output = *invocation->output;
  platform::Pasteboard pasteboard = platform::Pasteboard::general();
  pasteboard.clearContents();
  auto item = std::make_unique<platform::PasteboardItem>();
  item->setText(output);
  pasteboard.writeItem(std::move(item));
  const QMimeData* held = pasteboard.contents();
  return held && held->hasText() && held->text() == output;
}

}  // namespace nv
