#pragma once
// Find and replace in one editor: the query, the replacement, whether the
// find bar shows, and the editor's last count of matches with the current
// one. Searches go through the editor's proxy; a changed query searches
// once, 80 ms after the last change, and replacements act only on a result
// that still matches the editor's document and text.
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
  MarkdownEditorProxy& proxy() const { return proxy_; }

  const QString& query() const { return query_.get(); }
  // A different query drops the result and searches again shortly.
  void setQuery(const QString& query);
  const QString& replacement() const { return replacement_.get(); }
  void setReplacement(const QString& replacement) { replacement_.setIfChanged(replacement); }
  bool isVisible() const { return isVisible_.get(); }
  bool showsReplace() const { return showsReplace_.get(); }
  void setShowsReplace(bool shows) { showsReplace_.setIfChanged(shows); }
  const FindResult& result() const { return result_.get(); }
  // Each step asks the bar to focus its query field.
  int focusRequest() const { return focusRequest_.get(); }
  // A search is due: the result shown is stale.
  bool needsSearch() const { return needsSearch_.get(); }
  bool isSearchPending() const;

  // An inactive model drops its pending search and does nothing until bound
  // active again, which hooks the editor's recounts and runs a due search.
  void bind(CanSearch canSearch, bool isActive);
  // Searches again on the next turn while the bar shows a query.
  void refresh();
  void show(bool replace = false);
  // Shows the bar and searches from a line (from 0).
  void find(const QString& query, int fromLine);
  void next();
  void previous();
  void replace();
  void replaceAll();
  // Hides the bar and ends the editor's find, selecting the current match
  // when asked and the result is fresh.
  void endFind(bool selectingMatch, bool focusEditor);

 private:
  bool isUsable() const;
  void scheduleSearch(double seconds);
  void cancelPendingSearch();
  void searchNow();
  void step(int offset);
  void apply(const std::optional<FindResult>& result);
  bool canReplace();
  void handleResults(FindResult result);

  platform::ObservationRegistrar registrar_{this};
  platform::Observed<bool> isVisible_{registrar_, QStringLiteral("isVisible"), false};
  platform::Observed<bool> showsReplace_{registrar_, QStringLiteral("showsReplace"), false};
  platform::Observed<QString> query_{registrar_, QStringLiteral("query")};
  platform::Observed<QString> replacement_{registrar_, QStringLiteral("replacement")};
  platform::Observed<FindResult> result_{registrar_, QStringLiteral("result")};
  platform::Observed<int> focusRequest_{registrar_, QStringLiteral("focusRequest"), 0};
  platform::Observed<bool> needsSearch_{registrar_, QStringLiteral("needsSearch"), false};
  MarkdownEditorProxy& proxy_;
  CanSearch canSearch_;
  bool isActive_ = true;
  std::optional<QString> matchedDocumentID_;
  std::optional<QString> matchedText_;
};

}  // namespace nv
