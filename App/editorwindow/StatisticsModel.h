// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The word and character counts of the document or the selection, for the
// word-count badge; starts at zero. A value with the same counts and
// selection flag tells no one. Main thread only.
#include "MarkdownEngine/commands/MarkdownTextStatistics.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class StatisticsModel : public platform::ObservableObject {
 public:
  StatisticsModel() = default;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  const MarkdownTextStatistics& value() const { return value_.get(); }
  void setValue(const MarkdownTextStatistics& value) { value_.setIfChanged(value); }

 private:
  platform::ObservationRegistrar registrar_{this};
  platform::Observed<MarkdownTextStatistics> value_{registrar_, QStringLiteral("value")};
};

}  // namespace nv
