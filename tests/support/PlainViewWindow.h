// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A NativeTextView in a scroll view over a plain document view, shown as the
// central widget of an active window; the view's frame takes `width`, or the
// viewport's width when none is given. The window owns what is made.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>
#include <optional>

#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/DocumentView.h"
#include "Platform/view/ScrollView.h"

namespace nv::test {

struct PlainViewWindow {
  platform::ScrollView* scroll = nullptr;
  platform::DocumentView* documentView = nullptr;
};

inline void showPlainView(QMainWindow& window, NativeTextView* view, QSize size, PlainViewWindow& shown,
                          std::optional<qreal> width = std::nullopt) {
  shown.scroll = new platform::ScrollView;
  shown.scroll->setViewportWidget(view);
  shown.documentView = new platform::DocumentView(QRectF(0, 0, 10, 10));
  shown.documentView->addSubview(view->frameView());
  shown.scroll->setDocumentView(shown.documentView);
  window.setCentralWidget(shown.scroll);
  window.resize(size);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  view->setFocus();
  const qreal frameWidth = width.value_or(shown.scroll->viewport()->width());
  shown.documentView->setFrame(QRectF(0, 0, frameWidth, 10));
  view->frameView()->setFrame(QRectF(0, 0, frameWidth, 10));
}

}  // namespace nv::test
