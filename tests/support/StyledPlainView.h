// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A NativeTextView with the Markdown layout delegate, shown in a plain window
// (PlainViewWindow.h) and styled whole by the restyle from its own parse, for
// window tests of what the styling passes draw. Test fixtures derive from it.
#include <QFont>
#include <QMainWindow>
#include <QSet>
#include <QString>
#include <memory>
#include <tuple>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/view/MarkdownLayoutManagerDelegate.h"
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/layout/LayoutManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/PlainViewWindow.h"

namespace nv::test {

struct StyledPlainView {
  // Shows `document` with the caret at `caret` in a window of `size`, the view `width` wide, and styles it.
  void showStyled(const QString& document, qsizetype caret, QSize size, qreal width) {
    registry = ExtensionRegistry(configuration.extensions,
                                 DirectiveRegistry(configuration.directives, configuration.directiveSettings));
    view = new NativeTextView;
    view->layoutManager().setDelegate(&delegate);
    view->setConfiguration(configuration);
    view->setString(document);
    view->setSelectedRange(platform::Range(caret, 0));
    showPlainView(window, view, size, shown, width);
    if (::testing::Test::HasFatalFailure()) return;
    bridge = std::make_shared<LayoutBridge>(&view->layoutManager());
    restyle();
  }

  // Parses the view's text and restyles all of it for the current selection.
  void restyle() {
    MarkdownTokenizer::update(state, view->string(), std::nullopt, registry);
    const auto parse = state.snapshot();
    std::tie(font, style) = baseParagraphStyle(u"DejaVu Sans", 16, configuration);
    view->baseFont = font;
    QSet<qsizetype> active;
    for (qsizetype i : MarkdownTokenizer::activeTokenIndices(view->selectedRange(), parse.tokens, parse.blocks,
                                                             view->string(), false))
      active.insert(i);
    restyleRanges(*view, bridge, {platform::Range(0, view->string().size())}, font, style,
                  view->selectedRange().location, view->selectedRange(), active, {}, &parse.tokens, nullptr,
                  &parse.blocks, configuration);
    testwait::turn();
  }

  // The laid-out fragment holding `location`.
  MarkdownTextLayoutFragment& fragmentAt(qsizetype location) {
    view->layoutManager().ensureLayout(platform::Range(location, 0));
    return dynamic_cast<MarkdownTextLayoutFragment&>(*view->layoutManager().fragmentForLocation(location));
  }

  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  MarkdownLayoutManagerDelegate delegate;
  ExtensionRegistry registry;
  DocumentParseState state;
  std::shared_ptr<LayoutBridge> bridge;
  QFont font;
  platform::ParagraphStyle style;
  QMainWindow window;
  PlainViewWindow shown;
  NativeTextView* view = nullptr;
};

}  // namespace nv::test
