// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How an editor pane shows its document: as source, and whether the word
// count shows its details. Both observed; storing the current value again
// tells no one. Main thread only.
#include "Platform/runtime/Observation.h"

namespace nv {

class EditorPresentation : public platform::ObservableObject {
 public:
  EditorPresentation() = default;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  bool sourceMode() const { return sourceMode_.get(); }
  void setSourceMode(bool on) { sourceMode_.setIfChanged(on); }
  bool showsWordCountDetails() const { return showsWordCountDetails_.get(); }
  void setShowsWordCountDetails(bool on) { showsWordCountDetails_.setIfChanged(on); }

 private:
  platform::ObservationRegistrar registrar_{this};
  platform::Observed<bool> sourceMode_{registrar_, QStringLiteral("sourceMode"), false};
  platform::Observed<bool> showsWordCountDetails_{registrar_, QStringLiteral("showsWordCountDetails"), false};
};

}  // namespace nv
