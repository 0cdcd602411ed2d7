#pragma once
// The documents of a folder that link to the shown document, for the side
// column. Every load starts over: running work is dropped, the results are
// emptied and the request is kept; the search itself runs later.
//
// A main-thread object; `results`, `isLoading` and `generation` are
// observed. Equal `isLoading` and `generation` values tell no one.
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

#include "App/findnotes/DocumentIndex.h"
#include "Editor/workspace/WorkspaceSearch.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class BacklinksModel : public platform::ObservableObject {
 public:
  BacklinksModel() = default;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  // Starts over for the document at `target` among `index`'s documents.
  void load(const std::optional<QString>& target, DocumentIndex& index);

  const QList<WorkspaceSearch::FileResult>& results() const { return results_.get(); }
  bool isLoading() const { return isLoading_.get(); }
  int generation() const { return generation_.get(); }

  // The last load's document and index.
  const std::optional<QString>& requestedTarget() const { return requestedTarget_; }
  DocumentIndex* index() const { return index_; }

 private:
  platform::ObservationRegistrar registrar_{this};
  platform::Observed<QList<WorkspaceSearch::FileResult>> results_{registrar_, QStringLiteral("results")};
  platform::Observed<bool> isLoading_{registrar_, QStringLiteral("isLoading"), false};
  platform::Observed<int> generation_{registrar_, QStringLiteral("generation"), 0};
  std::optional<QString> requestedTarget_;
  QPointer<DocumentIndex> index_;
};

}  // namespace nv
