// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The documents of a folder that link to the shown document, for the side
// column. Every load starts over: running work is dropped and the results
// are emptied; the index's documents are then searched on a pool thread,
// and the result is applied only when no newer load came and the index has
// not listed again meanwhile. Opening a hit first checks, on a pool thread,
// that its line still links here; a stale hit refreshes the index instead.
// When the index has only moved by a few changed documents since the
// results were found (the document's own saves among them), a load for the
// same document searches just those again and keeps the list, and what it
// shows, meanwhile.
//
// A main-thread object; `results`, `isLoading` and `generation` are
// observed. Storing `results` always tells observers; equal `isLoading` and
// `generation` values tell no one.
#include <QList>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "App/notes/DocumentIndex.h"
#include "Editor/workspace/WorkspaceFile.h"
#include "Editor/workspace/WorkspaceSearch.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class BacklinksModel : public platform::ObservableObject {
 public:
  // Opens the linking document `url` at the link: `text` is the link's
  // target (the alias dropped), `line` the hit's line.
  using Navigate = std::function<void(const QString& url, const QString& text, int line)>;

  BacklinksModel() = default;
  ~BacklinksModel() override;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  // Starts over for the document at `target` among `index`'s documents.
  // While the index lists, nothing is searched: the pane loads again once
  // the listing arrives.
  void load(const std::optional<QString>& target, DocumentIndex& index);
  // Opens `hit` of `file` through `navigate` when the list it was shown in
  // (`generation`) is still the current one and the hit's line still links
  // here; when the line changed since, the index lists again instead.
  void open(const WorkspaceFile& file, const WorkspaceSearch::Hit& hit, int generation, Navigate navigate);

  const QList<WorkspaceSearch::FileResult>& results() const { return results_.get(); }
  // The results come from a listing that stopped at its limit: more
  // documents may link here. Set with `results`.
  bool isPartial() const { return isPartial_; }
  bool isLoading() const { return isLoading_.get(); }
  int generation() const { return generation_.get(); }

  // The last load's document as asked for, and as the index lists it (none
  // when the index does not hold it, or until the load's results come).
  const std::optional<QString>& requestedTarget() const { return requestedTarget_; }
  const std::optional<WorkspaceFile>& target() const { return target_; }
  DocumentIndex* index() const { return index_; }
  // Whether a clicked hit is being checked.
  bool isOpening() const { return opening_ != nullptr; }

 private:
  using Flag = std::shared_ptr<std::atomic_bool>;
  static void cancel(Flag& flag);
  // Drops the results and searches every document again.
  void startOver(const std::optional<QString>& target, DocumentIndex& index);
  // Searches the documents at `changed` again, keeping the rest.
  bool loadChanges(const QSet<QString>& changed, DocumentIndex& index);
  // The search's results for `target`, the document as the index lists it
  // (none when the index does not hold it).
  void applySearch(const Flag& job, int indexGeneration, bool partial, QList<WorkspaceSearch::FileResult> results,
                   std::optional<WorkspaceFile> target);
  void finishOpening(const Flag& job, int generation, int indexGeneration, bool stillLinks, const WorkspaceFile& file,
                     const WorkspaceSearch::Hit& hit, const Navigate& navigate);

  platform::ObservationRegistrar registrar_{this};
  platform::Observed<QList<WorkspaceSearch::FileResult>> results_{registrar_, QStringLiteral("results")};
  platform::Observed<bool> isLoading_{registrar_, QStringLiteral("isLoading"), false};
  platform::Observed<int> generation_{registrar_, QStringLiteral("generation"), 0};
  // Set to cancel the search, or the check of a clicked hit; the pool job
  // polls it and its result is dropped.
  Flag running_;
  Flag opening_;
  std::optional<QString> requestedTarget_;
  std::optional<WorkspaceFile> target_;
  QPointer<DocumentIndex> index_;
  bool isPartial_ = false;
  // The index generation the shown results were found at; -1 for none.
  int resultsIndexGeneration_ = -1;
};

}  // namespace nv
