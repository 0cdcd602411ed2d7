// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Edits of the stored Markdown source and their way into the shown text.
// The stored text keeps wiki links as "[[target|id]]" while the view shows
// "[[target]]"; outside such links both texts are identical. All offsets
// count UTF-16 units; ranges are half-open. Failures throw
// MarkdownSourceTransactionError.
#include <QList>
#include <QString>
#include <QStringView>

#include "MarkdownEngine/styling/WikiLinkService.h"
#include "Platform/text/Range.h"

namespace nv {

// One replacement in the stored source (empty replacement: delete).
struct MarkdownSourceEdit {
  platform::Range range;
  QString replacement;
  friend bool operator==(const MarkdownSourceEdit&, const MarkdownSourceEdit&) = default;
};

// Equal UTF-8 bytes: no canonical equivalence.
bool utf8BytesEqual(QStringView a, QStringView b);

// Throws invalidRange when `range` lies outside `text` or a boundary splits
// a surrogate pair or a CR LF pair.
void checkSourceRange(platform::Range range, QStringView text);

// How the stored source relates to the shown text.
struct MarkdownSourceMapping {
  // One wiki link whose stored form differs in length from its shown form.
  struct Fragment {
    platform::Range source;
    platform::Range display;
    friend bool operator==(const Fragment&, const Fragment&) = default;
  };
  QString source;
  QString display;
  QList<Fragment> fragments;  // ascending by source location
  WikiLinkService::MetadataTable metadata;
  bool rawMode = false;

  // Throws unsupportedMapping when the display is not the shown form of the
  // source with exactly `metadata` (raw mode: when the two texts differ).
  static MarkdownSourceMapping make(const QString& source, const QString& display,
                                    const WikiLinkService::MetadataTable& metadata, bool rawMode);
  // A selection start just before a link's closing "]]" maps behind its
  // hidden "|id"; a caret or selection end there maps in front of it.
  qsizetype sourceLocation(qsizetype displayLocation, bool isSelectionStart) const;
};

// Edits in shown-text coordinates, ready for the editor.
struct PreparedSourceChange {
  QList<MarkdownSourceEdit> edits;  // ascending, not overlapping
  WikiLinkService::MetadataTable metadata;
  bool rawMode = false;
  QString source;  // the new stored source
};

// Sorts (stably), checks and translates `edits`; no edits in the result
// when nothing would change. Throws invalidRange, overlappingEdits or
// unsupportedMapping.
PreparedSourceChange prepareSourceChange(const QList<MarkdownSourceEdit>& edits, const MarkdownSourceMapping& mapping);

}  // namespace nv
