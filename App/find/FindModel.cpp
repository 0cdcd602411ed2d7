// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/FindModel.h"

#include <QPointer>

#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"

namespace nv {

namespace {

// Drives the editor's find through the proxy and keeps the last result along with the document ID
// and text it was found in. Query changes pass through a delayed job, while opening the bar,
// stepping and refreshing search at once; both ways end in `apply`, which alone writes the count,
// the index and that snapshot. `needsSearch_` marks the result as stale until a search runs, and
// replacing depends on it and on the snapshot.
QString findModelSearchKey() { return QStringLiteral("find"); }

// The pause after the last change of the query before it is searched.
constexpr double findModelTypingDelay = 0.080;

}  // namespace

FindModel::FindModel(MarkdownEditorProxy& proxy, CanSearch canSearch)
    : proxy_(proxy), canSearch_(std::move(canSearch)) {
  Q_ASSERT(platform::isMainThread());
}

FindModel::~FindModel() { cancelJob(); }

bool FindModel::isUsable() const { return isActive_ && canSearch_ && canSearch_(); }

void FindModel::setQuery(const QString& query) {
  if (query_.setIfChanged(query)) scheduleSearch();
}

// Leaves `needsSearch_` alone, so that a search dropped by an inactive `bind` is still due when
// the model is bound active again.
void FindModel::cancelJob() {
  platform::Scheduler::instance().cancel(this, findModelSearchKey());
  pendingSearch_ = false;
}

void FindModel::scheduleSearch() {
  cancelJob();
  // A hidden bar owes no search, since `show` runs one for a query that is not empty.
  needsSearch_.setIfChanged(isVisible_.peek());
  apply(std::nullopt);
  if (!isVisible_.peek() || !isUsable()) return;
  pendingSearch_ = true;
  platform::Scheduler::instance().performAfter(this, findModelSearchKey(), findModelTypingDelay,
                                               platform::RunMode::common, [self = QPointer<FindModel>(this)] {
                                                 if (!self) return;
                                                 self->pendingSearch_ = false;
                                                 self->searchNow();
                                               });
}

void FindModel::cancelPendingSearch() {
  cancelJob();
  needsSearch_.setIfChanged(false);
}

// On an unusable model this returns before the cancel, so the search stays due.
void FindModel::searchNow() {
  if (!isUsable()) return;
  cancelPendingSearch();
  apply(proxy_.find(query_.peek(), std::nullopt));
}

// No result counts as zero matches, which also drops the snapshot and so rules out a replacement.
void FindModel::apply(const std::optional<FindResult>& result) {
  const FindResult applied = result.value_or(FindResult{});
  count_.setIfChanged(applied.count);
  index_.setIfChanged(applied.index);
  if (applied.count >= 1) {
    matchedDocumentID_ = proxy_.boundDocumentID();
    matchedText_ = proxy_.text();
  } else {
    matchedDocumentID_.reset();
    matchedText_.reset();
  }
}

void FindModel::bind(CanSearch canSearch, bool isActive) {
  canSearch_ = std::move(canSearch);
  isActive_ = isActive;
  if (!isActive) {
    cancelJob();
    return;
  }
  proxy_.setOnFindResultsChange([self = QPointer<FindModel>(this)](FindResult result) {
    if (self) self->handleResults(result);
  });
  // Restarts the full delay, now with the new `canSearch_`.
  if (needsSearch_.peek()) scheduleSearch();
}

void FindModel::handleResults(FindResult result) {
  if (!isActive_ || !isVisible_.peek() || needsSearch_.peek()) return;
  apply(result);
}

void FindModel::refresh() {
  if (isVisible_.peek() && !query_.peek().isEmpty()) searchNow();
}

void FindModel::show(bool replace) {
  if (!isUsable()) return;
  isVisible_.setIfChanged(true);
  if (replace) showsReplace_.setIfChanged(true);
  focusRequest_.set(focusRequest_.peek() + 1);
  if (!query_.peek().isEmpty()) searchNow();
}

void FindModel::findNext() { step(1); }

void FindModel::findPrevious() { step(-1); }

void FindModel::step(int offset) {
  if (!isUsable()) return;
  if (query_.peek().isEmpty()) {
    show(false);
    return;
  }
  isVisible_.setIfChanged(true);
  // A stale result has no position to step from, so this press only searches and does not move on.
  if (needsSearch_.peek()) {
    searchNow();
    return;
  }
  // The editor wraps the position into its matches.
  const std::optional<int> position = count_.peek() != 0 ? std::optional<int>(index_.peek() + offset) : std::nullopt;
  // With 5 matches and index 4, Find Next asks for position 5, and from index 0 Find Previous asks
  // for -1; both rely on the editor's wrapping.
  apply(proxy_.find(query_.peek(), position));
}

void FindModel::useSelectionForFind() {
  if (!isUsable()) return;
  const std::optional<QString> selected = proxy_.selectedText();
  if (!selected || selected->isEmpty()) return;
  setQuery(*selected);
  // `show` searches at once, which cancels the delayed job that `setQuery` may just have started.
  show(false);
}

bool FindModel::canReplace() {
  if (!isUsable() || !isVisible_.peek() || needsSearch_.peek() || query_.peek().isEmpty() || count_.peek() <= 0)
    return false;
  // A mismatch searches again and refuses, so the user sees the new matches before a second press
  // replaces anything.
  if (matchedDocumentID_ != proxy_.boundDocumentID()) {
    searchNow();
    return false;
  }
  // Code unit by code unit: text that is only canonically equivalent has
  // other match ranges.
  const std::optional<QString> text = proxy_.text();
  if (!matchedText_ || !text || *matchedText_ != *text) {
    searchNow();
    return false;
  }
  return true;
}

void FindModel::replace() {
  if (!canReplace()) return;
  apply(proxy_.replace(query_.peek(), replacement_.peek(), index_.peek()));
}

void FindModel::replaceAll() {
  if (!canReplace()) return;
  proxy_.replaceAll(query_.peek(), replacement_.peek());
  apply(proxy_.find(query_.peek(), 0));
}

void FindModel::endFind(bool selectingMatch, bool focusEditor) {
  if (!isUsable()) return;
  // Taken before `cancelPendingSearch`, which clears `needsSearch_` and would make a stale index
  // look fresh.
  const std::optional<int> match =
      selectingMatch && !needsSearch_.peek() && count_.peek() > 0 ? std::optional<int>(index_.peek()) : std::nullopt;
  cancelPendingSearch();
  // Hidden first, so that `handleResults` ignores counts reported while the editor ends its find.
  isVisible_.setIfChanged(false);
  proxy_.endFind(match, focusEditor);
  apply(std::nullopt);
}

void FindModel::find(const QString& query, int fromLine) {
  if (!isUsable()) return;
  setQuery(query);
  isVisible_.setIfChanged(true);
  // The search from the line replaces the delayed one, which would otherwise run later and move
  // the current match.
  cancelPendingSearch();
  apply(proxy_.findFromLine(query_.peek(), fromLine));
}

}  // namespace nv
