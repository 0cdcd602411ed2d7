/*
 * Keeps a query in step with the matches that the editor's proxy reports. While the find shows, a
 * changed query empties the result, marks a search as due and arms one delayed job. That job, the
 * steps and the editor's own recounts all deliver through apply, which also remembers the document
 * and text the matches belong to. The replacing methods compare that memory with the editor before
 * they act.
 */
#include "App/findnotes/FindModel.h"

#include <QPointer>

#include "Platform/runtime/Scheduler.h"

namespace nv {

namespace {

QString findModelSearchKey() { return QStringLiteral("FindModel.search"); }

constexpr double findModelTypingDelay = 0.08;

}  // namespace

FindModel::FindModel(MarkdownEditorProxy& proxy, CanSearch canSearch)
    : proxy_(proxy), canSearch_(std::move(canSearch)) {}

FindModel::~FindModel() { platform::Scheduler::instance().cancel(this, findModelSearchKey()); }

bool FindModel::isUsable() const { return isActive_ && canSearch_ && canSearch_(); }

bool FindModel::isSearchPending() const {
  return platform::Scheduler::instance().isPending(const_cast<FindModel*>(this), findModelSearchKey());
}

void FindModel::setQuery(const QString& query) {
  if (query_.setIfChanged(query)) scheduleSearch(findModelTypingDelay);
}

// Cancelling first leaves at most one job: letters typed 50 ms apart lead to a single search, 80
// ms after the last. A hidden find only drops its result. An inactive one still marks the search
// as due, and bind picks that up later.
void FindModel::scheduleSearch(double seconds) {
  platform::Scheduler::instance().cancel(this, findModelSearchKey());
  needsSearch_.setIfChanged(isVisible_.peek());
  apply(std::nullopt);
  if (!isVisible_.peek() || !isUsable()) return;
  QPointer<FindModel> self(this);
  platform::Scheduler::instance().performAfter(this, findModelSearchKey(), seconds, platform::RunMode::common, [self] {
    if (self) self->searchNow();
  });
}

void FindModel::cancelPendingSearch() {
  platform::Scheduler::instance().cancel(this, findModelSearchKey());
  needsSearch_.setIfChanged(false);
}

void FindModel::searchNow() {
  if (!isUsable()) return;
  cancelPendingSearch();
  apply(proxy_.find(query_.peek(), std::nullopt));
}

void FindModel::apply(const std::optional<FindResult>& result) {
  result_.setIfChanged(result.value_or(FindResult{}));
  // A missing result and a count of 0 both clear the memory, so no replacement can rest on an
  // earlier search.
  if (result_.peek().count >= 1) {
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
    // Only the job is dropped; needsSearch keeps its value, so the next active bind knows that a
    // search is still owed.
    platform::Scheduler::instance().cancel(this, findModelSearchKey());
    return;
  }
  QPointer<FindModel> self(this);
  proxy_.setOnFindResultsChange([self](FindResult result) {
    if (self) self->handleResults(result);
  });
  if (needsSearch_.peek()) scheduleSearch(findModelTypingDelay);
}

void FindModel::handleResults(FindResult result) {
  // While a search is due, a recount may still belong to the previous query and must not pass for
  // the new result.
  if (!isActive_ || !isVisible_.peek() || needsSearch_.peek()) return;
  apply(result);
}

void FindModel::refresh() {
  if (isVisible_.peek() && !query_.peek().isEmpty()) scheduleSearch(0);
}

void FindModel::show(bool replace) {
  if (!isUsable()) return;
  isVisible_.setIfChanged(true);
  if (replace) showsReplace_.setIfChanged(true);
  // Counting up makes a repeated show ask for the focus again even when the bar is already
  // visible.
  focusRequest_.set(focusRequest_.peek() + 1);
  if (!query_.peek().isEmpty()) searchNow();
}

void FindModel::find(const QString& query, int fromLine) {
  if (!isUsable()) return;
  setQuery(query);
  isVisible_.setIfChanged(true);
  // With the bar already visible, setQuery has armed a delayed search; left alone, it would soon
  // replace the result found from the line.
  cancelPendingSearch();
  apply(proxy_.findFromLine(query, fromLine));
}

void FindModel::next() { step(1); }

void FindModel::previous() { step(-1); }

void FindModel::step(int offset) {
  if (!isUsable()) return;
  if (query_.peek().isEmpty()) {
    show(false);
    return;
  }
  isVisible_.setIfChanged(true);
  // A due search has emptied the result, so there is no position to step from; the search runs in
  // place of the step.
  if (needsSearch_.peek()) {
    searchNow();
    return;
  }
  const FindResult current = result_.peek();
  // The position is passed on unclamped: a step back from index 0 asks the proxy for -1.
  const std::optional<int> position = current.count != 0 ? std::optional<int>(current.index + offset) : std::nullopt;
  apply(proxy_.find(query_.peek(), position));
}

bool FindModel::canReplace() {
  if (!isUsable() || !isVisible_.peek() || needsSearch_.peek() || query_.peek().isEmpty() || result_.peek().count <= 0)
    return false;
  const std::optional<QString> text = proxy_.text();
  // When the document or its text has changed since the search, the stored index may point
  // elsewhere. The search is run afresh and this replacement is dropped, so the user has to ask
  // again.
  if (matchedDocumentID_ != proxy_.boundDocumentID() || !matchedText_ || !text || *matchedText_ != *text) {
    searchNow();
    return false;
  }
  return true;
}

void FindModel::replace() {
  if (!canReplace()) return;
  apply(proxy_.replace(query_.peek(), replacement_.peek(), result_.peek().index));
}

void FindModel::replaceAll() {
  if (!canReplace()) return;
  proxy_.replaceAll(query_.peek(), replacement_.peek());
  apply(proxy_.find(query_.peek(), 0));
}

void FindModel::endFind(bool selectingMatch, bool focusEditor) {
  if (!isUsable()) return;
  const FindResult current = result_.peek();
  // This must be worked out before cancelPendingSearch, which clears needsSearch and so the sign
  // that the result is stale.
  const std::optional<int> match =
      selectingMatch && !needsSearch_.peek() && current.count > 0 ? std::optional<int>(current.index) : std::nullopt;
  cancelPendingSearch();
  isVisible_.setIfChanged(false);
  proxy_.endFind(match, focusEditor);
  apply(std::nullopt);
}

}  // namespace nv
