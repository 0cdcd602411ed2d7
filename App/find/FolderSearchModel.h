// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search across the documents of a workspace window's folder: the typed
// query, the last applied result and the state around it. Every change of
// the query starts a new generation: a blank query clears the result, any
// other one waits 0.2 s after the last keystroke, saves the open document,
// then lists every document of the folder and searches it on a pool thread; only the newest
// generation's result is ever applied, and only a click on a list built for
// it opens anything. While the search runs, the hits found so far are
// applied every 50 ms, so the list fills as it goes.
//
// A main-thread object. `query`, `result`, `isSearching`, `searchGeneration`
// and `focusRequest` are observed; storing `result` always tells observers,
// the others only when the value differs.
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "Editor/workspace/WorkspaceFile.h"
#include "Editor/workspace/WorkspaceSearch.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class EditorReveals;
class WorkspaceSession;

class FolderSearchModel : public platform::ObservableObject {
 public:
  // Lists the documents below a root, at most `limit`; runs on a pool thread.
  // The search asks for every document, past the limit of other listings.
  using DocumentLister = std::function<QList<WorkspaceFile>(const QString& root, qsizetype limit)>;

  static constexpr double debounceSeconds = 0.2;
  static constexpr qsizetype hitLimit = 2000;

  // Both outlive the model.
  FolderSearchModel(WorkspaceSession& session, EditorReveals& reveals);
  ~FolderSearchModel() override;

  platform::ObservationRegistrar& registrar() { return registrar_; }
  WorkspaceSession& session() const { return session_; }
  EditorReveals& reveals() const { return reveals_; }

  // The field's text exactly as typed. Storing a different value schedules
  // a search; an equal one does nothing.
  const QString& query() const { return query_.get(); }
  void setQuery(const QString& query);
  // The query holds more than spaces and tabs (line breaks count as text).
  bool hasQuery() const;

  const WorkspaceSearch::Result& result() const { return result_.get(); }
  // A search for the current query waits for its delay or runs.
  bool isSearching() const { return isSearching_.get(); }
  // Counts the searches scheduled; names the list a click came from.
  qint64 searchGeneration() const { return searchGeneration_.get(); }
  // Counts the requests to focus the search field.
  qint64 focusRequest() const { return focusRequest_.get(); }

  void requestFocus();
  // Opens `file` at the hit's line, when the click came from the current
  // list, no search is pending and the query is not blank: the session
  // shows the document, the editor is asked to find the query from that
  // line, and the file tree shows the file.
  void open(const WorkspaceFile& file, const WorkspaceSearch::Hit& hit, qint64 generation);

  // Replaces how the folder is listed (Workspace::documents by default);
  // taken by each search as it starts.
  void setDocumentLister(DocumentLister lister);

 private:
  void scheduleSearch();
  void cancelSearch();
  void runSearch(qint64 generation, const QString& query, const QString& root,
                 const std::shared_ptr<std::atomic_bool>& cancelled);
  // The hits so far while the search runs, then, `finished`, its result.
  void apply(qint64 generation, const std::shared_ptr<std::atomic_bool>& cancelled, WorkspaceSearch::Result result,
             bool finished);

  WorkspaceSession& session_;
  EditorReveals& reveals_;
  platform::ObservationRegistrar registrar_{this};
  platform::Observed<QString> query_{registrar_, QStringLiteral("query")};
  platform::Observed<WorkspaceSearch::Result> result_{registrar_, QStringLiteral("result")};
  platform::Observed<bool> isSearching_{registrar_, QStringLiteral("isSearching"), false};
  platform::Observed<qint64> searchGeneration_{registrar_, QStringLiteral("searchGeneration"), 0};
  platform::Observed<qint64> focusRequest_{registrar_, QStringLiteral("focusRequest"), 0};
  DocumentLister lister_;
  // Set when the newest scheduling is superseded: stops its delayed start,
  // its search between documents and the applying of its result.
  std::shared_ptr<std::atomic_bool> cancelled_;
};

}  // namespace nv
