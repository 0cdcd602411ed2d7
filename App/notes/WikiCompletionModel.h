// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "[[" completion: the folder's documents ranked for the wiki link being
// typed (never the edited document itself), the selected entry, and the link
// text that replaces what was typed when one is chosen.
//
// A main-thread object. `matches`, `selection` and `anchor` are observed;
// equal `selection` and `anchor` values tell no one, `matches` always does.
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

#include "Editor/workspace/QuickOpenRanking.h"
#include "MarkdownEngine/coordinator/InlineReplacementRequest.h"
#include "MarkdownEngine/coordinator/InlineSelectionState.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class DocumentIndex;

class WikiCompletionModel : public platform::ObservableObject {
 public:
  static constexpr qsizetype rankLimit = 30;
  static constexpr qsizetype shownLimit = 8;

  WikiCompletionModel() = default;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  // Ranks the index's documents for the typed link; any state other than a
  // wiki link closes the completion. A selected document still on offer
  // stays selected.
  void update(const std::optional<InlineSelectionState>& state, const std::optional<QString>& file,
              const DocumentIndex& index);
  // The request that replaces the typed link by "[[" target suffix "]]" for
  // `match` (the selected one when none), then closes. The target is the
  // document's name, or its relative path when another document of the
  // index has a name that links take for the same (case, diacritics and
  // width aside).
  std::optional<InlineReplacementRequest> choose(const std::optional<QuickOpenRanking::Match>& match,
                                                 const QString& documentId);
  // Wraps around at both ends.
  void moveSelection(qsizetype step);
  void dismiss();

  bool isShowing() const;
  const QList<QuickOpenRanking::Match>& matches() const { return matches_.get(); }
  qsizetype selection() const { return selection_.get(); }
  // The caret rectangle in window coordinates.
  const std::optional<QRectF>& anchor() const { return anchor_.get(); }
  void setAnchor(const std::optional<QRectF>& anchor) { anchor_.setIfChanged(anchor); }
  const std::optional<InlineSelectionState>& state() const { return state_; }

 private:
  platform::ObservationRegistrar registrar_{this};
  platform::Observed<QList<QuickOpenRanking::Match>> matches_{registrar_, QStringLiteral("matches")};
  platform::Observed<qsizetype> selection_{registrar_, QStringLiteral("selection"), 0};
  platform::Observed<std::optional<QRectF>> anchor_{registrar_, QStringLiteral("anchor")};
  std::optional<InlineSelectionState> state_;
  // The index's documents at the last update, for name clashes.
  QList<WorkspaceFile> indexFiles_;
};

}  // namespace nv
