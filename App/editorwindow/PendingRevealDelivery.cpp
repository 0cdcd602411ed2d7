// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/PendingRevealDelivery.h"

#include <QScopeGuard>
#include <algorithm>
#include <utility>
#include <variant>

#include "App/find/FindModel.h"
#include "App/notes/EditorReveals.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/runtime/Scheduler.h"

namespace nv {

// Polls until the editor shows the expected text, then takes the pending reveal and performs it as
// a search, a heading or a restored position. Each look ends in one of three ways: it finishes,
// delivers, or arms the single-shot timer for the next look. The reveal is only peeked at while
// waiting and is taken at the last moment, so giving up leaves it in place. The paths that end the
// task go through finish, which calls the callback at most once.
PendingRevealDelivery::PendingRevealDelivery(Context context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {
  retry_.setSingleShot(true);
  retry_.setTimerType(Qt::PreciseTimer);
  retry_.setInterval(retryIntervalMs);
  connect(&retry_, &QTimer::timeout, this, &PendingRevealDelivery::attempt);
}

PendingRevealDelivery::~PendingRevealDelivery() = default;

void PendingRevealDelivery::start() {
  running_ = true;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self = QPointer(this)] {
    if (self) self->attempt();
  });
}

void PendingRevealDelivery::finish() {
  running_ = false;
  // The callback is moved into a local first: it cannot run twice, and it outlives a call that
  // destroys this task.
  if (std::function<void()> finished = std::exchange(context_.finished, {})) finished();
}

bool PendingRevealDelivery::shouldStop() const {
  // The null checks come first because the rest of this condition, and the methods run after it,
  // dereference both pointers. A task started for generation 3 stops as soon as the reveals are at
  // 4.
  return !context_.canEdit || !context_.canEdit() || !context_.reveals || !context_.find ||
         context_.reveals->generation() != context_.generation || !context_.reveals->isPending(context_.fileURL);
}

void PendingRevealDelivery::attempt() {
  // A turn or timer still queued after the task has finished ends here.
  if (!running_) return;
  if (shouldStop()) return finish();
  // Tested before the retry limit, so the last look can still deliver.
  if (context_.find->proxy().isShowingSource(context_.text, context_.documentID) && canPlace()) return deliver();
  // The first look is not counted: 20 retries of 50 ms give about one second of waiting, 200 about
  // ten.
  if (retries_ >= (placesEarlierRun() ? earlierRunRetries : maximumRetries)) return finish();
  ++retries_;
  retry_.start();
}

bool PendingRevealDelivery::placesEarlierRun() const {
  const std::optional<EditorReveal> pending = context_.reveals->pending(context_.fileURL);
  const auto* history = pending ? std::get_if<EditorReveal::History>(&pending->value) : nullptr;
  return history && history->position && history->position->fromEarlierRun;
}

bool PendingRevealDelivery::canPlace() const {
  // A place from an earlier run waits until the editor is shown and laid
  // out: before that the editor refuses any place, and the reveal would be
  // spent.
  const std::optional<EditorReveal> pending = context_.reveals->pending(context_.fileURL);
  const auto* history = pending ? std::get_if<EditorReveal::History>(&pending->value) : nullptr;
  if (!history || !history->position || !history->position->fromEarlierRun) return true;
  // The editor having a position to report is the sign that it can take one.
  return context_.find->proxy().captureNavigationPosition().has_value();
}

void PendingRevealDelivery::deliver() {
  const std::optional<EditorReveal> pending = context_.reveals->pending(context_.fileURL);
  // An open find bar is closed before a history place is restored, and the restore waits one turn.
  // Since the edit check, the generation or the objects may change in that turn, they are tested
  // again; a reveal gone by then is caught when it is taken.
  if (pending && std::holds_alternative<EditorReveal::History>(pending->value) && context_.find->isVisible()) {
    context_.find->endFind(false, false);
    platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self = QPointer(this)] {
      if (!self || !self->running_) return;
      const Context& context = self->context_;
      if (!context.canEdit || !context.canEdit() || !context.reveals || !context.find ||
          context.reveals->generation() != context.generation) {
        return self->finish();
      }
      self->takeAndPerform();
    });
    return;
  }
  takeAndPerform();
}

void PendingRevealDelivery::takeAndPerform() {
  // Cleared before the editor is touched, so a look that arrives meanwhile does nothing.
  running_ = false;
  // The keys held for the place go to the text once it is set.
  const auto finishing = qScopeGuard([this] { finish(); });
  const std::optional<EditorReveal> reveal = context_.reveals->take(context_.fileURL, context_.generation);
  if (!reveal) return;
  // Set once the reveal is taken, before the editor acts on it.
  delivered_ = true;
  FindModel& find = *context_.find;
  if (const auto* search = std::get_if<EditorReveal::Find>(&reveal->value)) {
    find.find(search->query, search->line);
  } else if (const auto* heading = std::get_if<EditorReveal::Heading>(&reveal->value)) {
    find.proxy().revealHeading(heading->title);
  } else if (const auto* history = std::get_if<EditorReveal::History>(&reveal->value); history && history->position) {
    WorkspaceNavigationPosition position = *history->position;
    if (position.fromEarlierRun) {
      const std::optional<MarkdownEditorProxy::NavigationPosition> now = find.proxy().captureNavigationPosition();
      const std::optional<QString> text = find.proxy().text();
      if (!now || !text) return;
      // The kept hash belongs to the text of the earlier run; the ranges are fitted to the present
      // text below, so its hash goes with them.
      position.textHash = qint64(now->textHash);
      // The note saved after (or before) its place was kept: the keys
      // between went in at the caret, which moves by what they added.
      const qsizetype shift = position.textLength >= 0 ? text->size() - qsizetype(position.textLength) : 0;
      // With a kept length of 100 and 104 characters now, the shift is 4: a range at 40 moves to
      // 44, and one at 98 of length 5 moves to 102 and is cut to 2. A negative kept length means
      // no shift, only clamping.
      for (platform::Range& range : position.selectedRanges) {
        const qsizetype start = std::clamp<qsizetype>(range.location + shift, 0, text->size());
        range = platform::Range(start, std::clamp<qsizetype>(range.length, 0, text->size() - start));
      }
    }
    // A place from the current run arrives here unchanged, with the hash it was kept with.
    find.proxy().restoreNavigationPosition(position.selectedRanges, position.selectionAffinity, position.scrollOrigin,
                                           size_t(position.textHash));
  }
}

}  // namespace nv
