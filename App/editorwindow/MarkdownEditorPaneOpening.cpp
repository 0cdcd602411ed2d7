// Opening: the window's first frame shows the pane's final chrome (the
// toolbar laid out, the bars, the themed page). For a long note the editor
// is made once that frame is painted, so the window appears at once and
// nothing moves when the text arrives. A document window's text view then
// takes the keyboard focus.
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QTimer>

#include "App/chrome/ThemedPage.h"
#include "App/editorwindow/DocumentActions.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/look/ThemeStore.h"
#include "MarkdownEngine/configuration/ParsePrefetch.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"

namespace nv {

namespace {

// The editor is made at most this long after the chrome when no paint comes.
constexpr int paneOpeningFallbackMilliseconds = 300;

// Calls `painted` once, after the first paint of the watched widget.
class PaneFirstPaintWatch : public QObject {
 public:
  PaneFirstPaintWatch(QWidget& watched, std::function<void()> painted)
      : QObject(&watched), painted_(std::move(painted)) {
    watched.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && painted_) {
      watched->removeEventFilter(this);
      // After the frame is on screen: the paint's flush ends this turn.
      QTimer::singleShot(0, watched, std::exchange(painted_, {}));
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> painted_;
};

}  // namespace

bool MarkdownEditorPane::defersEditorToFirstFrame() const {
  if (coordinator_ || !inputs_.text.get) return false;
  return inputs_.text().size() >= ParsePrefetch::threshold;
}

void MarkdownEditorPane::showChromeFirst() {
  editorDeferred_ = true;
  react(observe());
  page_->setTheme(ThemeStore::shared().theme(settings().theme));
  documentActions_->proxy = &inputs_.ownSide->proxy();
  documentActions_->fileURL = inputs_.fileURL;
  documentActions_->pluginSource = inputs_.text.get;
  refreshOverlays();
  const auto makeEditor = [self = QPointer(this)] {
    if (!self || !self->editorDeferred_) return;
    self->editorDeferred_ = false;
    self->evaluate();
  };
  new PaneFirstPaintWatch(*page_, makeEditor);
  QTimer::singleShot(paneOpeningFallbackMilliseconds, this, makeEditor);
}

void MarkdownEditorPane::settleWindowLayout() {
  // The toolbar published while the window shows only asks for a layout,
  // which would come after the first frame and push the page down.
  QList<QWidget*> ancestors;
  for (QWidget* at = parentWidget(); at; at = at->parentWidget()) ancestors.prepend(at);
  for (QWidget* ancestor : std::as_const(ancestors))
    if (QLayout* layout = ancestor->layout()) layout->activate();
}

void MarkdownEditorPane::focusTextViewOnOpen() {
  // A workspace window's focus belongs to its sidebar and gate.
  if (inputs_.side || !coordinator_) return;
  QWidget* top = window();
  NativeTextView* view = coordinator_->textView();
  if (!view || (top->focusWidget() && top->focusWidget() != top)) return;
  view->setFocus(Qt::OtherFocusReason);
}

}  // namespace nv
