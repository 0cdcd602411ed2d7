// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A host window that builds an editor through NativeTextViewWrapper the way
// an application does: a text binding to its own string, makeCoordinator(),
// makeNSView() and the answered scroll view in its layout.
#include <QApplication>
#include <QHash>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <memory>

#include "MarkdownEngine/coordinator/InlineReplacementRequest.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/NativeTextViewWrapper.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"

namespace nv::test {

struct WrapperHost {
  explicit WrapperHost(QString text) : hostText(std::move(text)) {
    wrapper.text = Binding<QString>::to(hostText);
    wrapper.isWikiLinkActive = Binding<bool>::to(wikiLinkActive);
    wrapper.pendingInlineReplacement = Binding<std::optional<InlineReplacementRequest>>::to(pendingReplacement);
    wrapper.fontName = QStringLiteral("Body");
    wrapper.fontSize = 14;
    wrapper.documentId = QStringLiteral("doc-1");
    wrapper.isEditable = true;
  }
  WrapperHost(const WrapperHost&) = delete;
  WrapperHost& operator=(const WrapperHost&) = delete;

  // Makes the coordinator and the view stack and puts the scroll view in the window.
  void make() {
    coordinator = wrapper.makeCoordinator();
    scroll = wrapper.makeNSView({coordinator.get()});
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
  }
  // Shows the window at `size` and waits until it is exposed.
  bool show(QSize size = QSize(600, 400)) {
    window.resize(size);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
  }
  // Shown and made the active window, so that keys and focus behave as for a user.
  bool showActive(QSize size = QSize(600, 400)) {
    if (!show(size)) return false;
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
  }
  // A phase-less wheel event over the text view (the scroll view's viewport).
  void wheel(int pixelsDown) const {
    QWidget* target = &view();
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(0, -pixelsDown), QPoint(0, -pixelsDown / 2), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  }
  // One render of the host: the wrapper as it stands reaches the editor.
  void update() { wrapper.updateNSView(scroll, {coordinator.get()}); }
  // Points the wrapper at a document of `documents`, its text bound to that
  // entry (as a host with a model of several documents does).
  void bindDocument(const QString& id) {
    wrapper.documentId = id;
    wrapper.text = {[this, id] { return documents.value(id); }, [this, id](const QString& v) { documents[id] = v; }};
  }
  // Shows another document of `documents` in the same editor.
  void showDocument(const QString& id) {
    bindDocument(id);
    update();
  }
  NativeTextView& view() const { return *container().textView(); }
  NativeTextViewContainer& container() const { return *qobject_cast<NativeTextViewContainer*>(scroll->documentView()); }

  QString hostText;
  bool wikiLinkActive = false;
  std::optional<InlineReplacementRequest> pendingReplacement;
  // The host's model when it shows several documents (see bindDocument).
  QHash<QString, QString> documents;
  NativeTextViewWrapper wrapper;
  std::unique_ptr<NativeTextViewCoordinator> coordinator;
  // Destroyed before the coordinator; owns the scroll view.
  QWidget window;
  ClampedScrollView* scroll = nullptr;
};

}  // namespace nv::test
