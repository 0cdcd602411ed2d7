// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Find and replace in one editor: whether the find bar shows (with its
// replace row), the query and the replacement, and the editor's last count
// of matches with the current one. The editor counts, highlights and
// replaces through its proxy; this model decides when: a changed query
// searches once, 80 ms after the last change (meanwhile `needsSearch` keeps
// the editor's own recounts out), stepping wraps around, and a replacement
// acts only on a result that still belongs to the editor's document and
// exact text; otherwise it searches again first.
//
// A model is usable while it is active and its `canSearch` answers true;
// every operation but bind(), refresh(), the results handler and the
// setters does nothing on an unusable model.
//
// A main-thread object; the fields the bar shows are observed, and writing
// an equal value tells no one.
#include <QString>
#include <functional>
#include <optional>

#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class FindModel : public platform::ObservableObject {
 public:
  using CanSearch = std::function<bool()>;
  using FindResult = MarkdownEditorProxy::FindResult;

  FindModel(MarkdownEditorProxy& proxy, CanSearch canSearch);
  ~FindModel() override;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  // Observed.
  bool isVisible() const { return isVisible_.get(); }
  bool showsReplace() const { return showsReplace_.get(); }
  void setShowsReplace(bool shows) { showsReplace_.setIfChanged(shows); }
  const QString& query() const { return query_.get(); }
  // A different query drops the result at once and searches again shortly.
  void setQuery(const QString& query);
  const QString& replacement() const { return replacement_.get(); }
  void setReplacement(const QString& replacement) { replacement_.setIfChanged(replacement); }
  int count() const { return count_.get(); }
  // The current match, from 0; 0 without matches.
  int index() const { return index_.get(); }
  // Each increase asks the bar to focus its query field.
  int focusRequest() const { return focusRequest_.get(); }
  // A search is due: the count shown is stale.
  bool needsSearch() const { return needsSearch_.get(); }

  // Not observed.
  MarkdownEditorProxy& proxy() const { return proxy_; }
  // Whether the delayed search of a query change waits to run.
  bool pendingSearch() const { return pendingSearch_; }
  bool isActive() const { return isActive_; }
  const std::optional<QString>& matchedDocumentID() const { return matchedDocumentID_; }
  const std::optional<QString>& matchedText() const { return matchedText_; }

  // An inactive model drops its pending search but keeps it due; bound
  // active, it takes the editor's recounts and schedules a due search.
  void bind(CanSearch canSearch, bool isActive);
  // Searches again at once while the bar shows a query.
  void refresh();
  // Opens the bar (and its replace row when asked; never closes that),
  // asks for focus and searches the query at once.
  void show(bool replace);
  void findNext();
  void findPrevious();
  // The editor's selected text becomes the query; nothing without a selection.
  void useSelectionForFind();
  void replace();
  void replaceAll();
  // Closes the bar and ends the editor's find, selecting the current match
  // when asked and the count is fresh; the query stays for the next show().
  void endFind(bool selectingMatch, bool focusEditor);
  // Opens the bar and searches from a line (from 0).
  void find(const QString& query, int fromLine);

 private:
  bool isUsable() const;
  void scheduleSearch();
  void searchNow();
  void cancelPendingSearch();
  void cancelJob();
  void apply(const std::optional<FindResult>& result);
  bool canReplace();
  void handleResults(FindResult result);
  void step(int offset);

  platform::ObservationRegistrar registrar_{this};
  platform::Observed<bool> isVisible_{registrar_, QStringLiteral("isVisible"), false};
  platform::Observed<bool> showsReplace_{registrar_, QStringLiteral("showsReplace"), false};
  platform::Observed<QString> query_{registrar_, QStringLiteral("query")};
  platform::Observed<QString> replacement_{registrar_, QStringLiteral("replacement")};
  platform::Observed<int> count_{registrar_, QStringLiteral("count"), 0};
  platform::Observed<int> index_{registrar_, QStringLiteral("index"), 0};
  platform::Observed<int> focusRequest_{registrar_, QStringLiteral("focusRequest"), 0};
  MarkdownEditorProxy& proxy_;
  bool pendingSearch_ = false;
  CanSearch canSearch_;
  bool isActive_ = true;
  platform::Observed<bool> needsSearch_{registrar_, QStringLiteral("needsSearch"), false};
  std::optional<QString> matchedDocumentID_;
  std::optional<QString> matchedText_;
};

}  // namespace nv
