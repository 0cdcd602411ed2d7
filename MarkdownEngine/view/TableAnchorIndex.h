// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The source ranges of the tables shown in horizontally scrolling overlays:
// one range per run of "ScrollableBlockSourceID", sorted by location. Made
// over the whole text on first use, then kept in step with every processed
// edit of the storage by rescanning only the paragraphs the edit touched.
#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

#include "Platform/text/Range.h"

namespace nv {
namespace platform {
class TextStorage;
}

class TableAnchorIndex : public QObject {
  Q_OBJECT

 public:
  explicit TableAnchorIndex(platform::TextStorage* storage);

  // The anchors, computed over the whole text the first time; empty once the storage is gone.
  QList<platform::Range> currentAnchors();
  // None until first computed.
  const std::optional<QList<platform::Range>>& anchors() const { return anchors_; }
  // Follows one processed edit (attribute-only edits included) once computed.
  void applyEdit(platform::Range editedRange, qsizetype changeInLength, const platform::TextStorage& storage);

 private:
  // The Int runs of "ScrollableBlockSourceID" inside `range`, a run at either
  // end widened to its whole extent in the text.
  static QList<platform::Range> collectRuns(const platform::TextStorage& storage, platform::Range range);

  QPointer<platform::TextStorage> storage_;
  std::optional<QList<platform::Range>> anchors_;
};

}  // namespace nv
