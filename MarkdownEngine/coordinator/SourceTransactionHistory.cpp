// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/coordinator/SourceTransactionHistory.h"

#include <QCryptographicHash>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"

namespace nv {

using platform::Range;

namespace {

// A state keeps these 32 bytes instead of a copy of the whole text, so a long undo stack stays
// small however large the document is.
QByteArray sourceHistoryDigest(const QString& text) {
  return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

}  // namespace

SourceTransactionHistory::State::State(WikiLinkService::MetadataTable metadata, Range selection, const QString& source,
                                       const QString& display)
    : metadata(std::move(metadata)),
      selection(selection),
      sourceDigest(sourceHistoryDigest(source)),
      displayDigest(sourceHistoryDigest(display)) {}

// The document id and the raw mode are copied here, while the coordinator, view and manager are
// only watched. sameIdentity() compares the live values with these copies, so one history serves
// one document in one mode.
SourceTransactionHistory::SourceTransactionHistory(NativeTextViewCoordinator* coordinator, NativeTextView* view,
                                                   platform::UndoManager* manager)
    : coordinator_(coordinator),
      textView_(view),
      manager_(manager),
      documentID_(coordinator->documentId()),
      rawMode_(coordinator->configuration().rawSourceMode) {}

bool SourceTransactionHistory::sameIdentity() const {
  NativeTextViewCoordinator* coordinator = coordinator_;
  NativeTextView* view = textView_;
  if (!coordinator || !view) return false;
  return coordinator->documentId() == documentID_ && coordinator->textView() == view &&
         coordinator->configuration().rawSourceMode == rawMode_ && view->undoManager() == manager_.data();
}

bool SourceTransactionHistory::canApply(const QList<MarkdownSourceEdit>& edits) const {
  if (!sameIdentity()) return false;
  const qsizetype length = textView_->textStorage().length();
  for (const MarkdownSourceEdit& edit : edits) {
    const Range r = edit.range;
    // Every range is checked against the text before any edit. Comparing with length - location
    // avoids a sum that could overflow: with length 10, location 8 and length 3 is refused because
    // 3 > 2, while location 10 and length 0 passes as an append.
    if (r.location < 0 || r.location > length || r.length < 0 || r.length > length - r.location) return false;
  }
  return true;
}

void SourceTransactionHistory::apply(const QList<MarkdownSourceEdit>& edits, const State& state) {
  if (!canApply(edits)) return;
  NativeTextViewCoordinator& coordinator = *coordinator_;
  NativeTextView& view = *textView_;
  platform::TextStorage& storage = view.textStorage();
  const bool wasProgrammatic = coordinator.isProgrammaticEdit;
  // The flag stays up through didChangeText() and the selection change below, and then gets its
  // former value back instead of false, so a call made inside another programmatic edit does not
  // end that one early.
  coordinator.isProgrammaticEdit = true;
  storage.beginEditing();
  // Going last to first keeps the remaining ranges valid, because they all lie before the text
  // just changed. Applied in ascending order, the first replacement would shift every later
  // location.
  for (auto it = edits.crbegin(); it != edits.crend(); ++it) {
    storage.replaceCharacters(it->range, it->replacement);
    // A replacement must not carry a wiki link identifier. In raw mode this is the only clearing;
    // otherwise the whole text is cleared and refilled from the state's metadata below.
    storage.removeAttribute(attr::wikiLinkID(), Range(it->range.location, it->replacement.size()));
  }
  if (!rawMode_) {
    coordinator.wikiLinkMetadata = state.metadata;
    storage.removeAttribute(attr::wikiLinkID(), Range(0, storage.length()));
    for (auto it = state.metadata.cbegin(); it != state.metadata.cend(); ++it) {
      const Range key(it.key().location, it.key().length);
      // Entries without an identifier and ranges that do not fit the new text are skipped, so
      // addAttribute is only called inside the storage.
      if (!it->id || key.location < 0 || key.length < 0 || key.end() > storage.length()) continue;
      storage.addAttribute(attr::wikiLinkID(), *it->id, key);
    }
    // No text has length -1, so the length remembered from before the edits cannot pass for the
    // current one.
    coordinator.previousDisplayLength = -1;
  }
  storage.endEditing();
  // The text change restyles every replacement (edits sorted by location),
  // not only the paragraphs around the caret.
  if (!edits.isEmpty()) {
    // Edit ranges refer to the old text, and shift turns them into places in the new one.
    // Replacing 3 units at 2 by 1 gives 2 to 3 and shift -2; inserting 2 units at 10 then lands at
    // 8 to 10, so the pending range is 2 to 10.
    qsizetype shift = 0;
    qsizetype start = -1;
    qsizetype end = 0;
    for (const MarkdownSourceEdit& edit : edits) {
      const qsizetype at = edit.range.location + shift;
      if (start < 0) start = at;
      end = at + edit.replacement.size();
      shift += edit.replacement.size() - edit.range.length;
    }
    coordinator.pendingEditedRange = Range::fromBounds(start, std::min(end, storage.length()));
  }
  // The pending range has to be set before this call, which reports the change. The selection
  // follows last because its locations refer to the finished text.
  view.didChangeText();
  view.setSelectedRange(state.selection);
  coordinator.isProgrammaticEdit = wasProgrammatic;
}

// In raw mode the view shows the source itself, so one string serves both checks. Otherwise the
// source is the coordinator's lastComputedStorage, and both it and the shown text must match the
// state.
bool SourceTransactionHistory::matchesCurrentText(const State& state) const {
  if (!sameIdentity()) return false;
  const QString display = textView_->string();
  const QString& source = rawMode_ ? display : coordinator_->lastComputedStorage;
  if (sourceHistoryDigest(source) != state.sourceDigest) return false;
  return sourceHistoryDigest(display) == state.displayDigest;
}

void SourceTransactionHistory::registerStep(const Record& record) {
  NativeTextView* view = textView_;
  platform::UndoManager* manager = manager_;
  if (!view || !manager) return;
  // The captured shared pointer keeps this history alive as long as the manager holds the step, so
  // the object must already be owned by a shared_ptr when this is called. The record is captured
  // by value.
  manager->registerUndo(view, [self = shared_from_this(), record] { self->performStep(record); });
}

void SourceTransactionHistory::performStep(const Record& record) {
  if (!matchesCurrentText(record.expected)) return;
  // The reverse record swaps both pairs: expected with restore, and recorded with edits. Reversing
  // it again gives the first record back, so undo and redo can alternate without new edits being
  // computed.
  registerStep(Record{record.restore, record.edits, record.recorded, record.expected});
  apply(record.edits, record.restore);
}

// Say 4 units at 2 are replaced by 1. Location 1 stays, and 6 is past the edit and becomes 3.
// Location 4 lies inside: it goes to 2 as the start of a selection (bias 0), or to 3 as its end
// (bias 1) or as a bare caret.
qsizetype SourceTransactionHistory::mapLocation(qsizetype location, const QList<MarkdownSourceEdit>& edits, int bias,
                                                qsizetype selectionLength) {
  qsizetype shift = 0;
  for (const MarkdownSourceEdit& edit : edits) {
    if (location < edit.range.location) break;
    // An insertion has an empty range, so a location exactly on it is not yet past it and is left
    // to the bias. For 2 units inserted at 5, a selection start at 5 stays and a caret at 5
    // becomes 7.
    const bool past = edit.range.isEmpty() ? location > edit.range.location : location >= edit.range.end();
    if (past) {
      shift += edit.replacement.size() - edit.range.length;
      continue;
    }
    const bool after = selectionLength == 0 || bias == 1;
    return edit.range.location + shift + (after ? edit.replacement.size() : 0);
  }
  return location + shift;
}

SourceUndoSync::SourceUndoSync(NativeTextViewCoordinator* coordinator) : coordinator_(coordinator) {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const QStringView name :
       {platform::UndoManager::DidUndoChangeNotification, platform::UndoManager::DidRedoChangeNotification}) {
    // No sender is named here, so handleUndoChange() has to pick out its own view's manager. The
    // callback captures this, which is why the destructor must remove each observer.
    observers_.push_back(center.addObserver(name.toString(), nullptr,
                                            [this](const platform::Notification& note) { handleUndoChange(note); }));
  }
}

SourceUndoSync::~SourceUndoSync() {
  for (const platform::NotificationCenter::Token token : observers_)
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void SourceUndoSync::handleUndoChange(const platform::Notification& notification) {
  const auto* manager = qobject_cast<const platform::UndoManager*>(notification.object);
  NativeTextViewCoordinator* coordinator = coordinator_;
  NativeTextView* view = coordinator ? coordinator->textView() : nullptr;
  if (!manager || !view || view->undoManager() != manager) return;
  QString expected;
  if (coordinator->configuration().rawSourceMode) {
    // A pending binding write stands for the newest text only if it belongs to the current
    // document and link generation. If not, the last synced text is what the view should hold.
    const auto& pending = coordinator->pendingBindingWrite;
    const bool current = pending && pending->documentID == coordinator->documentId() &&
                         pending->generation == coordinator->linkBindingGeneration;
    expected = current ? pending->value : coordinator->lastSyncedText;
  } else {
    const std::shared_ptr<WikiLinkResolver> resolver = coordinator->configuration().services.wikiLinks;
    // The shown text is rebuilt from the stored source with the names the resolver gives now;
    // without a resolver each lookup yields nothing.
    expected = WikiLinkService::makeDisplayState(coordinator->lastComputedStorage, [resolver](const QString& id) {
                 return resolver ? resolver->name(id) : std::nullopt;
               }).text;
  }
  // When the bytes agree there is nothing to replay, and the view is not told of a change.
  if (utf8BytesEqual(expected, view->string())) return;
  coordinator->previousDisplayLength = -1;
  view->didChangeText();
}

}  // namespace nv
