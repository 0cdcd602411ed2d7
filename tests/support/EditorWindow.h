// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's text view in a scroll view filling a main window on a real X
// server, shown, active and laid out to the window's width.
#include <QMainWindow>
#include <QTest>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/DocumentView.h"
#include "Platform/view/ScrollView.h"

namespace nv::test {

struct EditorWindow {
  QMainWindow window;
  platform::ScrollView* scroll = nullptr;
  platform::DocumentView* document = nullptr;
  NativeTextView* view = nullptr;

  // Shows `text` with the caret at its end in a window of `size`; false when
  // the window never became active.
  bool open(const QString& text, const MarkdownEditorConfiguration& configuration, QSize size) {
    scroll = new platform::ScrollView;
    scroll->setHasVerticalScroller(true);
    view = new NativeTextView;
    view->setConfiguration(configuration);
    view->setString(text);
    view->setSelectedRange(platform::Range(view->string().size(), 0));
    scroll->setViewportWidget(view);
    document = new platform::DocumentView(QRectF(0, 0, 10, 10));
    document->addSubview(view->frameView());
    scroll->setDocumentView(document);
    window.setCentralWidget(scroll);
    window.resize(size);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) return false;
    const qreal width = scroll->viewport()->width();
    document->setFrame(QRectF(0, 0, width, 10));
    view->frameView()->setFrame(QRectF(0, 0, width, 10));
    return true;
  }

  // Screen rectangle of `length` units at `offset` into the first `needle`.
  QRectF rectOf(const QString& needle, qsizetype offset = 0, qsizetype length = 1) const {
    const qsizetype at = view->string().indexOf(needle) + offset;
    return view->firstRectForCharacterRange(platform::Range(at, length));
  }
};

}  // namespace nv::test
