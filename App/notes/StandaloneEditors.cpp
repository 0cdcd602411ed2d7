// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/StandaloneEditors.h"

#include <QHash>

#include "App/notes/EditorReveals.h"
#include "App/notes/EditorSide.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowTabGroup.h"

namespace nv::StandaloneEditors {

namespace {

using platform::DocumentController;
using platform::SceneWindow;

// Opens a linked document and carries the requested place to the editor in its window. open asks
// the document controller, documentOpened checks the answer and makes windows if there are none,
// and present waits for a window, arranges it and files the receipt under it. The receipt and the
// editor's side may arrive in either order, so two static maps keyed by window hold them until
// registerSide brings them together. The receipt's liveness is checked again at each stage, since
// the source may have navigated meanwhile.
struct EditorRecord {
  QPointer<SceneWindow> window;
  std::weak_ptr<EditorSide> side;
};
// Holds the receipt strongly, so that a request lasts until registerSide takes or drops it, a
// newer one replaces it or its window goes. The receipt refers to its own source weakly.
struct ReceiptRecord {
  QPointer<SceneWindow> window;
  std::shared_ptr<Receipt> receipt;
};

// Records of windows that are gone drop out whenever a map is read.
QHash<const SceneWindow*, EditorRecord>& editorRecords() {
  static QHash<const SceneWindow*, EditorRecord> records;
  // The key is a plain address that may outlive its window, so whether the window still exists is
  // read from the QPointer in the record.
  records.removeIf([](const auto& item) { return !item.value().window || item.value().side.expired(); });
  return records;
}

QHash<const SceneWindow*, ReceiptRecord>& receiptRecords() {
  static QHash<const SceneWindow*, ReceiptRecord> records;
  records.removeIf([](const auto& item) { return !item.value().window; });
  return records;
}

bool sameFile(const std::optional<QString>& a, const QString& b) {
  return a && platform::paths::canonical(*a) == platform::paths::canonical(b);
}

// The document while the controller still holds it.
bool isHeld(DocumentController::Document* document) {
  // The pointer is only looked up in the controller's list, so this can be asked about a document
  // that has since closed.
  const DocumentController* controller = DocumentController::shared();
  return controller && controller->documents().contains(document);
}

// The later looks of one request's presentation share one key.
QString presentationKey(const Receipt& receipt) {
  // The address tells requests apart. A scheduled look holds the receipt, so the address cannot
  // pass to another receipt while that look is waiting.
  return QStringLiteral("StandaloneEditors.present:") + QString::number(quintptr(&receipt), 16);
}

// Looks for the document's window and, while there is none, schedules itself again. Attempts 0 to
// 19 each schedule another look and attempt 20 gives up, so the longest wait is 20 intervals of
// 0.05, or 1 in the scheduler's unit.
void present(DocumentController::Document* document, bool wasAlreadyOpen, MarkdownLinkOpenTarget target,
             const QPointer<SceneWindow>& sourceWindow, const std::shared_ptr<Receipt>& receipt, int attempt) {
  // The document may have been closed between two looks; there is then nothing left to present or
  // abandon.
  if (!isHeld(document)) return;
  if (!receipt->isLive()) {
    abandonPresentation(document, wasAlreadyOpen);
    return;
  }
  DocumentController& controller = *DocumentController::shared();
  QList<SceneWindow*> windows = controller.windows(*document);
  windows.removeAll(nullptr);
  if (windows.isEmpty()) {
    if (attempt >= presentationLooks) {
      abandonPresentation(document, wasAlreadyOpen);
      return;
    }
    // Asked for once, on the first look; the later ones just wait for the window to turn up.
    if (attempt == 0) controller.showWindows(*document);
    // Everything is captured by value, which keeps the receipt alive. The document stays a raw
    // pointer, so the next look starts with isHeld.
    platform::Scheduler::instance().performAfter(
        nullptr, presentationKey(*receipt), presentationInterval, platform::RunMode::common,
        [=] { present(document, wasAlreadyOpen, target, sourceWindow, receipt, attempt + 1); });
    return;
  }
  SceneWindow* window = windows.first();
  // A document that was already open keeps its window where it is, whatever the target says.
  if (wasAlreadyOpen) {
    controller.showWindows(*document);
    window->makeKeyAndOrderFront();
  } else {
    switch (target) {
      case MarkdownLinkOpenTarget::currentTab:
        break;
      case MarkdownLinkOpenTarget::newTab:
        // The source window may be gone by now, or be the document's own window; the window is
        // then shown without being moved into a group.
        if (sourceWindow && sourceWindow != window) {
          platform::WindowTabGroup::addTabbedWindow(*sourceWindow, *window, platform::WindowTabGroup::Ordering::above);
        }
        break;
      case MarkdownLinkOpenTarget::newWindow:
        // Tabbing stays off while the window is shown, so that it does not join a group, and goes
        // back to automatic afterwards.
        window->setTabbingMode(SceneWindow::TabbingMode::disallowed);
        if (platform::WindowTabGroup* group = window->tabGroup(); group && group->windows().size() >= 2) {
          group->removeWindow(window);
        }
        break;
    }
    controller.showWindows(*document);
    window->makeKeyAndOrderFront();
    if (target != MarkdownLinkOpenTarget::currentTab) window->setTabbingMode(SceneWindow::TabbingMode::automatic);
  }
  // The receipt is filed first because registerSide reads it from the map. An editor that
  // registered before this point is registered again to collect it; a later one collects it when
  // it registers.
  receiptRecords().insert(window, {window, receipt});
  if (const std::shared_ptr<EditorSide> side = editor(*window)) registerSide(side, *window);
}

}  // namespace

// Notes the source's navigation generation, which isLive compares later: made at 3, the receipt is
// dead once the source moves to 4. A null source gives a receipt that is not live from the start.
Receipt::Receipt(const std::shared_ptr<EditorSide>& source, QString url, std::optional<EditorReveal> reveal)
    : source(source),
      generation(source ? source->navigationGeneration : 0),
      url(std::move(url)),
      reveal(std::move(reveal)) {}

bool Receipt::isLive() const {
  const std::shared_ptr<EditorSide> side = source.lock();
  return side && side->window && side->navigationGeneration == generation;
}

// May be called again for the same window: the record is replaced, and a receipt kept back because
// the side showed another file gets a new chance.
void registerSide(const std::shared_ptr<EditorSide>& side, SceneWindow& window) {
  Q_ASSERT(platform::isMainThread());
  editorRecords().insert(&window, {&window, side});
  const auto it = receiptRecords().constFind(&window);
  if (it == receiptRecords().cend()) return;
  // Copied out of the map, because removing the entry below destroys the one `it` points to.
  const std::shared_ptr<Receipt> waiting = it->receipt;
  if (!waiting->isLive()) {
    receiptRecords().remove(&window);
    return;
  }
  if (!sameFile(side->fileURL, waiting->url)) return;  // waits for an editor of its document
  receiptRecords().remove(&window);
  // A request without a place clears the editor's pending reveal, so that an older one is not
  // applied to this opening.
  if (waiting->reveal) {
    side->reveals().request(*waiting->reveal, waiting->url);
  } else {
    side->reveals().clear();
  }
}

void forget(const EditorSide& side, const SceneWindow& window) {
  Q_ASSERT(platform::isMainThread());
  const auto it = editorRecords().constFind(&window);
  // The window may have been registered for another side since; that newer record stays.
  if (it != editorRecords().cend() && it->side.lock().get() == &side) editorRecords().remove(&window);
}

void open(const std::shared_ptr<Receipt>& receipt, MarkdownLinkOpenTarget target, SceneWindow* sourceWindow,
          Failure failure) {
  Q_ASSERT(platform::isMainThread());
  DocumentController* controller = DocumentController::shared();
  if (!controller) {
    if (failure && receipt->isLive()) failure();
    return;
  }
  // Held weakly, as the window may be closed before the controller answers.
  const QPointer<SceneWindow> source = sourceWindow;
  controller->openDocumentReplying(receipt->url, target == MarkdownLinkOpenTarget::currentTab,
                                   [=](DocumentController::Document* opened, bool wasAlreadyOpen) {
                                     documentOpened(opened, wasAlreadyOpen, receipt, failure, target, source);
                                   });
}

void documentOpened(DocumentController::Document* document, bool wasAlreadyOpen,
                    const std::shared_ptr<Receipt>& receipt, const Failure& failure, MarkdownLinkOpenTarget target,
                    const QPointer<SceneWindow>& sourceWindow) {
  Q_ASSERT(platform::isMainThread());
  // Comes before the failure check, so that a source that has moved on hears nothing of a failed
  // request.
  if (!receipt->isLive()) {
    if (document) abandonPresentation(document, wasAlreadyOpen);
    return;
  }
  if (!document || !isHeld(document)) {
    if (failure) failure();
    return;
  }
  DocumentController& controller = *DocumentController::shared();
  if (controller.windows(*document).isEmpty()) controller.makeWindows(*document);
  present(document, wasAlreadyOpen, target, sourceWindow, receipt, 0);
}

void abandonPresentation(DocumentController::Document* document, bool wasAlreadyOpen) {
  Q_ASSERT(platform::isMainThread());
  if (!document || wasAlreadyOpen) return;
  // On the next turn: other requests for the same file, answered in the
  // same turn, may still give the document a window.
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [document] {
    DocumentController* controller = DocumentController::shared();
    // Looked up afresh, since the document may have been closed before this turn came.
    if (!controller || !isHeld(document)) return;
    QList<SceneWindow*> windows = controller->windows(*document);
    windows.removeAll(nullptr);
    if (windows.isEmpty() && !document->hasUnsavedChanges()) document->close();
  });
}

std::shared_ptr<EditorSide> editor(const SceneWindow& window) {
  Q_ASSERT(platform::isMainThread());
  const auto it = editorRecords().constFind(&window);
  return it == editorRecords().cend() ? nullptr : it->side.lock();
}

std::shared_ptr<Receipt> receipt(const SceneWindow& window) {
  Q_ASSERT(platform::isMainThread());
  const auto it = receiptRecords().constFind(&window);
  return it == receiptRecords().cend() ? nullptr : it->receipt;
}

}  // namespace nv::StandaloneEditors
