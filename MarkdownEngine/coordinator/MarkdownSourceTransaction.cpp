// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/coordinator/MarkdownSourceTransaction.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/text/TextStorage.h"

namespace nv {

using platform::NotificationCenter;
using platform::Range;

// Expires the transaction when the captured window is about to close.
class MarkdownSourceTransaction::WindowCloseFilter : public QObject {
 public:
  explicit WindowCloseFilter(MarkdownSourceTransaction& owner) : owner_(owner) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only an active transaction expires here, so a consumed one keeps its state. The state
    // changes as the close event arrives, before the window has answered it, so a window that
    // refuses to close leaves the transaction expired all the same.
    if (event->type() == QEvent::Close && owner_.state_ == State::active) owner_.state_ = State::expired;
    return QObject::eventFilter(watched, event);
  }

 private:
  MarkdownSourceTransaction& owner_;
};

namespace {

// The window the view sits in; none for a view that is its own top level.
QWidget* sourceTransactionWindow(NativeTextView& view) {
  QWidget* window = view.window();
  // For a view that is its own window the null answer makes the capture throw unavailable, and
  // makes a later validate() see a different window and expire.
  return window == &view ? nullptr : window;
}

}  // namespace

// Takes every reading in one turn and registers observers only at the end. A throw from a
// constructor skips the destructor, so nothing that needs cancel() may be set up before the last
// check has passed.
MarkdownSourceTransaction::MarkdownSourceTransaction(MarkdownEditorProxy& proxy) {
  constexpr auto unavailable = MarkdownSourceTransactionError::unavailable;
  NativeTextViewCoordinator* coordinator = proxy.coordinator();
  if (!coordinator || !coordinator->documentId()) throw unavailable;
  NativeTextView* view = coordinator->textView();
  if (!view) throw unavailable;
  QWidget* window = sourceTransactionWindow(*view);
  if (!window) throw unavailable;
  if (view->delegate() != coordinator || !view->isEditable() || view->hasMarkedText()) throw unavailable;
  if (coordinator->isRebuildingDocument() || coordinator->isWritingToolsActive() || coordinator->isProgrammaticEdit)
    throw unavailable;

  const bool rawMode = coordinator->configuration().rawSourceMode;
  const QString display = view->string();
  // In raw mode the shown text is the stored text. Otherwise the stored form is the one the
  // coordinator last computed, and the wiki link metadata ties the two together in the mapping.
  const QString source = rawMode ? display : coordinator->lastComputedStorage;
  mapping_ = MarkdownSourceMapping::make(
      source, display, rawMode ? WikiLinkService::MetadataTable{} : coordinator->wikiLinkMetadata, rawMode);
  const Range shown = view->selectedRange();
  checkSourceRange(shown, display);
  // The flag is true only for the start of a non-empty selection. A caret therefore maps both ends
  // with equal arguments and keeps length 0, while shown ends that map to 8 and 14 give the source
  // range at 8 with length 6.
  const qsizetype start = mapping_.sourceLocation(shown.location, shown.length > 0);
  const qsizetype end = mapping_.sourceLocation(shown.end(), false);
  selection_ = Range(start, end - start);
  checkSourceRange(selection_, source);

  source_ = source;
  proxy_ = proxy.weakReference();
  coordinator_ = coordinator;
  textView_ = view;
  storage_ = &view->textStorage();
  window_ = window;
  documentID_ = coordinator->documentId();
  // The two counters catch changes that identity checks miss: leaving a document and coming back
  // restores the same id but moves linkBindingGeneration by two, and binding the proxy elsewhere
  // and back moves its own counter.
  bindingGeneration_ = coordinator->linkBindingGeneration;
  proxyGeneration_ = proxy.sourceBindingGeneration();
  rawMode_ = rawMode;

  // Restyling changes only attributes: only character edits expire.
  platform::TextStorage* storage = storage_;
  // The block holds a bare this, so cancel() must remove it before the transaction goes. Expiry is
  // one way: typing a letter and deleting it restores the text but not the active state.
  observers_.push_back(NotificationCenter::defaultCenter().addObserver(
      platform::TextStorage::DidProcessEditingNotification.toString(), storage, [this, storage](const auto&) {
        if (state_ == State::active && (storage->editedMask() & platform::TextStorage::EditedCharacters))
          state_ = State::expired;
      }));
  windowFilter_ = std::make_unique<WindowCloseFilter>(*this);
  window->installEventFilter(windowFilter_.get());
}

MarkdownSourceTransaction::~MarkdownSourceTransaction() { cancel(); }

// Sets consumed over any state, expired included. A second call finds no tokens and no filter, so
// it changes nothing; window_ is tested because the window may have been destroyed before the
// transaction.
void MarkdownSourceTransaction::cancel() {
  state_ = State::consumed;
  for (const NotificationCenter::Token token : observers_) NotificationCenter::defaultCenter().removeObserver(token);
  observers_.clear();
  if (windowFilter_ && window_) window_->removeEventFilter(windowFilter_.get());
  windowFilter_.reset();
}

void MarkdownSourceTransaction::validate() {
  if (state_ == State::consumed) throw MarkdownSourceTransactionError::consumed;
  if (state_ == State::expired) throw MarkdownSourceTransactionError::expired;
  // Always throws, so the code after each call may rely on the condition it tested, such as the
  // pointers being non-null.
  const auto expire = [this] {
    state_ = State::expired;
    throw MarkdownSourceTransactionError::expired;
  };
  // The lock keeps alive only the small object holding the proxy's address, not the proxy itself.
  // It fails once the proxy is destroyed, since the proxy owns that object.
  const std::shared_ptr<MarkdownEditorProxy* const> proxy = proxy_.lock();
  NativeTextViewCoordinator* coordinator = coordinator_;
  NativeTextView* view = textView_;
  if (!proxy || !coordinator || !view || !storage_ || !window_) expire();
  if ((*proxy)->coordinator() != coordinator || (*proxy)->sourceBindingGeneration() != proxyGeneration_) expire();
  if (!coordinator->documentId() || coordinator->documentId() != documentID_) expire();
  if (coordinator->linkBindingGeneration != bindingGeneration_) expire();
  if (coordinator->textView() != view || view->delegate() != coordinator || &view->textStorage() != storage_ ||
      sourceTransactionWindow(*view) != window_)
    expire();
  if (!view->isEditable() || view->hasMarkedText() || coordinator->configuration().rawSourceMode != rawMode_ ||
      coordinator->isRebuildingDocument() || coordinator->isWritingToolsActive() || coordinator->isProgrammaticEdit)
    expire();
  // A binding without a getter reads as empty text.
  const QString bound = coordinator->text.get ? coordinator->text() : QString();
  if (!utf8BytesEqual(bound, source_)) {
    // The editor already holds exactly the captured source and writes it back on the next turn.
    const auto& pending = coordinator->pendingBindingWrite;
    // Example: the host still has "a", the editor was captured at "ab" and its write of "ab" is
    // waiting. With lastSyncedText "a" the binding merely lags and the capture holds; had the host
    // put "x" there, it would differ from lastSyncedText and expire.
    const bool pendingMatches = pending && pending->documentID && pending->documentID == documentID_ &&
                                pending->generation == coordinator->linkBindingGeneration &&
                                utf8BytesEqual(pending->value, source_) &&
                                utf8BytesEqual(coordinator->lastSyncedText, bound);
    if (!pendingMatches) expire();
  }
  if (!utf8BytesEqual(view->string(), mapping_.display)) expire();
  // Raw mode is left out because its source was taken from the view, which the line above has
  // already compared.
  if (!rawMode_ && !utf8BytesEqual(coordinator->lastComputedStorage, source_)) expire();
}

// Validates again at the moment of use, since any time may have passed since the capture. A failed
// check leaves the state consumed rather than expired, so a second apply() throws consumed.
bool MarkdownSourceTransaction::apply(const QList<MarkdownSourceEdit>& edits, const QString& actionName) {
  try {
    validate();
    const PreparedSourceChange change = prepareSourceChange(edits, mapping_);
    if (change.edits.isEmpty()) {
      cancel();
      return false;
    }
    NativeTextViewCoordinator* coordinator = coordinator_;
    NativeTextView* view = textView_;
    if (!coordinator || !view) throw MarkdownSourceTransactionError::expired;
    const bool applied = coordinator->applySourceEdits(change, view, actionName);
    // A character edit of the captured storage during the call sets off the observer and marks the
    // transaction expired; this settles it on consumed.
    cancel();
    return applied;
  } catch (MarkdownSourceTransactionError) {
    cancel();
    throw;
  }
}

}  // namespace nv
