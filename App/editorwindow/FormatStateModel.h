// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The format state under the editor's selection, for the toolbar and the
// styles bar. Writing the current state again tells no one, so the bars
// redraw only when a format changes. Main thread only.
#include "MarkdownEngine/commands/MarkdownFormatState.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class FormatStateModel : public platform::ObservableObject {
 public:
  FormatStateModel() = default;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  const MarkdownFormatState& state() const { return state_.get(); }
  void setState(const MarkdownFormatState& state) { state_.setIfChanged(state); }

 private:
  platform::ObservationRegistrar registrar_{this};
  platform::Observed<MarkdownFormatState> state_{registrar_, QStringLiteral("state")};
};

}  // namespace nv
