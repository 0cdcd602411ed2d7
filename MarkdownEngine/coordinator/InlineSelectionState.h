// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor tells its host while the user types a wiki link or an
// image embed: which of the two it is, where it lies in the shown text (and
// in the stored text, when known), and the text standing for it in a
// completion preview.
#include <QString>
#include <optional>

#include "Platform/text/Range.h"

namespace nv {

struct WikiLinkSelection {
  // From the start of the first marker to the end of the last, in the shown text.
  platform::Range displayRange;
  // The same link in the stored text; none for image embeds.
  std::optional<platform::Range> storageRange;
  QString placeholder;
  friend bool operator==(const WikiLinkSelection&, const WikiLinkSelection&) = default;
};

enum class InlineSelectionKind { wikiLink, imageEmbed };

struct InlineSelectionState {
  InlineSelectionKind kind = InlineSelectionKind::wikiLink;
  WikiLinkSelection selection;
  friend bool operator==(const InlineSelectionState&, const InlineSelectionState&) = default;
};

}  // namespace nv
