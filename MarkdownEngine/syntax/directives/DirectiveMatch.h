// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One inline directive found in a text: "marker name(arguments){body}" with
// the arguments and the body optional as the directive's form allows.
#include <QString>
#include <optional>
#include <vector>

#include "Platform/text/Range.h"

namespace nv {

struct DirectiveMatch {
  // "directive." followed by the registry entry's id.
  QString nodeID;
  // From the marker to after the name, the ")" or the "}", whichever is last.
  platform::Range range;
  platform::Range nameRange;
  // Between "(" and ")".
  std::optional<platform::Range> argumentsRange;
  // Between "{" and "}".
  std::optional<platform::Range> bodyRange;
  // With a body: marker to "{" inclusive, and "}". Without: none.
  std::vector<platform::Range> markers;
  // With a body, the body; without, the whole range.
  platform::Range contentRange;
  // With a body, whether the entry parses it; without, false.
  bool parsesContent = false;

  friend bool operator==(const DirectiveMatch&, const DirectiveMatch&) = default;
};

}  // namespace nv
