// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's view stack as its embedding builds it: a scroll view whose
// viewport is a NativeTextView and whose document is the
// NativeTextViewContainer holding the view's frame; every scroll refreshes
// the viewport layout and live scrolls are reported to it.
#include <QObject>
#include <QPointer>
#include <vector>

#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/ScrollView.h"
#include "tests/support/TextViewFixture.h"

namespace nv::test {

struct EditorViewStack {
  // May be handed to a window, which then deletes it.
  QPointer<platform::ScrollView> scroll;
  NativeTextViewContainer* container = nullptr;
  NativeTextView* view = nullptr;

  // `container` and `scrollView` may be subclasses; the stack takes them.
  explicit EditorViewStack(NativeTextViewContainer* customContainer = nullptr,
                           platform::ScrollView* customScrollView = nullptr) {
    auto* scrollView = customScrollView ? customScrollView : new platform::ScrollView;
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

// The test font at another size.
inline QFont sizedFont(int pixels) {
  QFont font = platform::testing::testFont();
  font.setPixelSize(pixels);
  return font;
}

// Headings every tenth paragraph at 30 px among paragraphs of 0 to 59 words
// in the view's typing font: estimated heights are off both ways.
inline void setMixedText(NativeTextView& view, int paragraphs) {
  QString text;
  std::vector<platform::Range> headings;
  for (int i = 0; i < paragraphs; ++i) {
    const qsizetype start = text.size();
    if (i % 10 == 0) {
      text += QStringLiteral("# Heading %1\n").arg(i);
      headings.push_back(platform::Range::fromBounds(start, text.size()));
      continue;
    }
    text += QStringLiteral("Paragraph %1").arg(i);
    for (int w = 0, n = (i * 7) % 60; w < n; ++w) text += QStringLiteral(" word");
    text += u'\n';
  }
  view.setString(text);
  platform::TextStorage& storage = view.textStorage();
  storage.beginEditing();
  for (platform::Range heading : headings) storage.addAttribute(platform::AttrKey::font, sizedFont(30), heading);
  storage.endEditing();
}

}  // namespace nv::test
