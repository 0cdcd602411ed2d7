#pragma once
// The editor's view stack as its embedding builds it: a scroll view whose
// viewport is a NativeTextView and whose document is the
// NativeTextViewContainer holding the view's frame; every scroll refreshes
// the viewport layout and live scrolls are reported to it.
#include <QObject>
#include <QPointer>

#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/ScrollView.h"

namespace nv::test {

struct EditorViewStack {
  // May be handed to a window, which then deletes it.
  QPointer<platform::ScrollView> scroll;
  NativeTextViewContainer* container = nullptr;
  NativeTextView* view = nullptr;

  // `container` may be a subclass; the stack takes it.
  explicit EditorViewStack(NativeTextViewContainer* customContainer = nullptr) {
    auto* scrollView = new platform::ScrollView;
    scroll = scrollView;
    scrollView->setHasVerticalScroller(true);
    view = new NativeTextView;
    scrollView->setViewportWidget(view);
    container = customContainer ? customContainer : new NativeTextViewContainer;
    container->setTextView(view);
    scrollView->setDocumentView(container);
    QObject::connect(scrollView, &platform::ScrollView::clipBoundsDidChange, view,
                     [v = view] { v->refreshViewportLayout(); });
    QObject::connect(scrollView, &platform::ScrollView::willStartLiveScroll, view,
                     [v = view] { v->viewportLayout().isLiveScrolling = true; });
    QObject::connect(scrollView, &platform::ScrollView::didEndLiveScroll, view,
                     [v = view] { v->viewportLayout().setLiveScrolling(false); });
  }
  ~EditorViewStack() { delete scroll.data(); }
  EditorViewStack(const EditorViewStack&) = delete;
  EditorViewStack& operator=(const EditorViewStack&) = delete;

  ViewportLayout& layout() { return view->viewportLayout(); }
  // Gives the container the viewport's width; the text view follows.
  void fitWidth() { container->setFrameSize(QSizeF(scroll->viewport()->width(), container->frame().height())); }
};

}  // namespace nv::test
