// SPDX-License-Identifier: GPL-3.0-or-later
// Opening: the window's first frame shows the pane's final chrome (the
// toolbar laid out, the bars, the themed page). For a long note, and for a
// note whose file is still being read, the editor is made once that frame
// is painted and the text is in, so the window appears at once and nothing
// moves when the text arrives. A long text that nothing parsed off the main
// thread (a workspace note, read on it) has its pre-parse started here, so
// that the editor adopts it instead of parsing on the main thread. A
// document window's text view then takes the keyboard focus, and the keys
// typed into the window meanwhile (in a workspace window, into the pane),
// held until then, reach it in order. So do the keys typed while the place
// kept for the note (the caret of an earlier run, a heading, a search hit)
// is still to be set: they land where that place puts the caret.
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "App/chrome/ThemedPage.h"
#include "App/editorwindow/DocumentActions.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/PendingRevealDelivery.h"
#include "App/editorwindow/PlainTextPreview.h"
#include "App/look/ThemeLook.h"
#include "App/look/ThemeStore.h"
#include "Editor/documents/ThemeFile.h"
#include "MarkdownEngine/configuration/ParsePrefetch.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/NativeTextViewWrapper.h"
#include "MarkdownEngine/styling/MarkdownFont.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/text/TextUtil.h"
#include "Platform/window/FirstPaint.h"

namespace nv {

namespace {

// The editor is made at most this long after the chrome when no paint comes.
constexpr int paneOpeningFallbackMilliseconds = 300;

// Holds the keys typed into the pane's window while its editor is not made:
// those sent to the window itself or to the pane and what holds it (no
// focused field of its own), which would otherwise be dropped.
class PaneKeyQueue : public QObject {
 public:
  PaneKeyQueue(QWidget& pane, QWidget& page) : pane_(&pane), page_(&page) { qApp->installEventFilter(this); }
  ~PaneKeyQueue() override { qApp->removeEventFilter(this); }

  bool holdsKeys() const { return !events_.empty(); }
  // Hands the held keys to `target`, in the order typed.
  void deliver(QWidget& target) {
    qApp->removeEventFilter(this);
    const QPointer<QWidget> held = &target;
    for (const std::unique_ptr<QEvent>& event : std::exchange(events_, {})) {
      if (!held) return;
      QCoreApplication::sendEvent(held, event.get());
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::InputMethod) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !pane_ || !page_ || widget->window() != pane_->window()) return false;
    const bool holdsPane = widget == pane_ || widget->isAncestorOf(pane_);
    const bool inPage = widget == page_ || page_->isAncestorOf(widget);
    if (!holdsPane && !inPage) return false;
    if (type == QEvent::InputMethod) {
      events_.emplace_back(static_cast<QInputMethodEvent*>(event)->clone());
    } else {
      events_.emplace_back(static_cast<QKeyEvent*>(event)->clone());
    }
    return true;
  }

 private:
  QPointer<QWidget> pane_;
  QPointer<QWidget> page_;
  std::vector<std::unique_ptr<QEvent>> events_;
};

// The panes holding keys, for a quit to hand them over first.
QList<QPointer<MarkdownEditorPane>>& holdingPanes() {
  static QList<QPointer<MarkdownEditorPane>> panes;
  return panes;
}

}  // namespace

void MarkdownEditorPane::holdKeys() {
  if (keyQueue_) return;
  keyQueue_ = std::make_unique<PaneKeyQueue>(*this, *page_);
  holdingPanes().removeAll(nullptr);
  if (!holdingPanes().contains(this)) holdingPanes().append(this);
}

void MarkdownEditorPane::releaseHeldKeysLater() {
  if (!keyQueue_) return;
  QMetaObject::invokeMethod(
      this,
      [self = QPointer(this)] {
        if (self && !self->editorDeferred_ && !self->preParseLookScheduled_) self->deliverHeldKeys();
      },
      Qt::QueuedConnection);
}

void MarkdownEditorPane::deliverEveryHeldKey() {
  for (const QPointer<MarkdownEditorPane>& pane : std::exchange(holdingPanes(), {}))
    if (pane) pane->deliverHeldKeys(true);
}

bool MarkdownEditorPane::defersEditorToFirstFrame() const {
  if (coordinator_ || !inputs_.text.get) return false;
  return inputs_.textLoading || inputs_.text().size() >= ParsePrefetch::threshold;
}

bool MarkdownEditorPane::mayMakeDeferredEditor() const { return firstFrameShown_ && !inputs_.textLoading; }

void MarkdownEditorPane::showChromeFirst() {
  editorDeferred_ = true;
  react(observe());
  page_->setTheme(ThemeStore::shared().theme(settings().theme));
  documentActions_->proxy = &inputs_.ownSide->proxy();
  documentActions_->fileURL = inputs_.fileURL;
  documentActions_->pluginSource = inputs_.text.get;
  refreshOverlays();
  // The words show in the first frame; their styling comes with the editor.
  showPlainPreview();
  preParseText();
  // The keys typed into the pane wait for its editor.
  holdKeys();
  const auto makeEditor = [self = QPointer(this)] {
    if (!self || !self->editorDeferred_ || self->firstFrameShown_) return;
    self->firstFrameShown_ = true;
    self->evaluate();
  };
  platform::afterFirstPaint(*page_, makeEditor, paneOpeningFallbackMilliseconds);
}

void MarkdownEditorPane::showPlainPreview() {
  if (plainPreview_ || !inputs_.text.get || inputs_.textLoading) return;
  const NativeTextViewWrapper wrapper = editorView();
  const ThemeFile theme = ThemeStore::shared().theme(settings().theme);
  const platform::Appearance scheme = colorScheme(theme).value_or(platform::EffectiveAppearance::instance().current());
  PlainTextPreview::Look look;
  look.font =
      MarkdownFont::font(wrapper.fontName, wrapper.fontSize).value_or(MarkdownFont::systemFont(wrapper.fontSize));
  look.color = wrapper.configuration.theme.bodyText.resolved(scheme);
  look.horizontalInset = wrapper.configuration.textInsets.horizontal;
  look.verticalInset = wrapper.configuration.textInsets.vertical;
  look.readingWidth = wrapper.configuration.readingWidth;
  // Over the made editor the page's background hides the other note.
  if (scrollView_) look.background = page_->background().value_or(page_->palette().color(QPalette::Base));
  auto* preview = new PlainTextPreview(inputs_.text(), std::move(look), page_);
  plainPreview_ = preview;
  if (!scrollView_) {
    page_->setContent(preview);
    return;
  }
  // Over the editor, whose text view keeps the focus: the keys go to the queue.
  preview->setGeometry(page_->rect());
  preview->raise();
  preview->show();
}

void MarkdownEditorPane::preParseText() {
  if (!inputs_.text.get || inputs_.textLoading) return;
  const QString text = inputs_.text();
  if (text.size() < ParsePrefetch::threshold) return;
  // Another view of the note shows this text parsed: the editor takes that parse.
  const MarkdownEditorConfiguration& configuration = editorView().configuration;
  if (!NativeTextViewCoordinator::isShownParsed(text, configuration))
    ParsePrefetch::startUnlessHeld(text, configuration);
}

bool MarkdownEditorPane::waitsForPreParse() {
  if (!coordinator_ || !inputs_.text.get) return false;
  const QString text = inputs_.text();
  if (text.size() < ParsePrefetch::threshold || platform::textutil::sameContent(text, coordinator_->lastSyncedText))
    return false;
  const bool anotherNote = coordinator_->documentId().value_or(QString()) != inputs_.documentID;
  bool parsing = ParsePrefetch::isParsing(text);
  if (!parsing && anotherNote) {
    preParseText();
    parsing = ParsePrefetch::isParsing(text);
  }
  if (!parsing) return false;
  if (anotherNote) showPlainPreview();
  holdKeys();
  if (!preParseLookScheduled_) {
    preParseLookScheduled_ = true;
    QTimer::singleShot(preParseLookMs, this, [self = QPointer(this)] {
      if (!self) return;
      self->preParseLookScheduled_ = false;
      self->evaluate();
    });
  }
  return true;
}

void MarkdownEditorPane::deliverHeldKeys(bool now) {
  NativeTextView* view = coordinator_ ? coordinator_->textView() : nullptr;
  if (!keyQueue_ || (!now && (!view || (revealTask_ && revealTask_->isRunning())))) return;
  const std::unique_ptr<QObject> queue = std::move(keyQueue_);
  auto* held = static_cast<PaneKeyQueue*>(queue.get());
  if (!view || !held->holdsKeys()) return;
  // Typed into the window or the page, they were meant for the text.
  if (QWidget* focused = window()->focusWidget(); !focused || focused == window() || focused == page_)
    view->setFocus(Qt::OtherFocusReason);
  held->deliver(*view);
}

void MarkdownEditorPane::settleWindowLayout() {
  // The toolbar published while the window shows only asks for a layout,
  // which would come after the first frame and push the page down.
  QList<QWidget*> ancestors;
  for (QWidget* at = parentWidget(); at; at = at->parentWidget()) ancestors.prepend(at);
  for (QWidget* ancestor : std::as_const(ancestors))
    if (QLayout* layout = ancestor->layout()) layout->activate();
}

void MarkdownEditorPane::focusText(std::function<bool()> stillWanted) {
  NativeTextView* view = coordinator_ ? coordinator_->textView() : nullptr;
  if (!view) {
    pendingTextFocus_ = stillWanted ? std::move(stillWanted) : [] { return true; };
    // Until the editor is made the page holds the focus, so that the keys
    // typed wait for the text instead of going to another field.
    if (pendingTextFocus_()) {
      holdKeys();
      page_->setFocus(Qt::OtherFocusReason);
    }
    return;
  }
  pendingTextFocus_ = nullptr;
  if (!stillWanted || stillWanted()) view->setFocus(Qt::OtherFocusReason);
}

void MarkdownEditorPane::focusTextViewOnOpen() {
  NativeTextView* view = coordinator_ ? coordinator_->textView() : nullptr;
  if (view && onEditorMade) onEditorMade();
  if (const std::function<bool()> wanted = std::exchange(pendingTextFocus_, nullptr); view && wanted && wanted())
    view->setFocus(Qt::OtherFocusReason);
  if (!view) return;
  const auto* held = static_cast<const PaneKeyQueue*>(keyQueue_.get());
  if (inputs_.side) {
    // Keys typed into a workspace pane while its editor was made go to the
    // text; its focus otherwise belongs to its sidebar and gate.
    if (held && held->holdsKeys()) view->setFocus(Qt::OtherFocusReason);
  } else {
    QWidget* top = window();
    if (!top->focusWidget() || top->focusWidget() == top) view->setFocus(Qt::OtherFocusReason);
  }
  // Unless the place kept for the note is still to be set.
  deliverHeldKeys();
}

}  // namespace nv
