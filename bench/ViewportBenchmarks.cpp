// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewportBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <memory>

#include "BenchTexts.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/view/ScrollView.h"

namespace nv::bench {

namespace {

// A 900 × 700 editor view stack, shown, without text.
struct ViewStack {
  std::unique_ptr<platform::ScrollView> scroll = std::make_unique<platform::ScrollView>();
  NativeTextView* view = new NativeTextView;
  ViewStack() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    view->baseFont = font;
    view->setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, font}});
    scroll->setViewportWidget(view);
    auto* container = new NativeTextViewContainer;
    container->setTextView(view);
    scroll->setDocumentView(container);
    scroll->resize(900, 700);
    scroll->show();
    container->setFrameSize(QSizeF(scroll->viewport()->width(), 700));
  }
};

// The text in the stack; the index is built and the first window laid out while timed.
void open(benchmark::State& state) {
  qsizetype laidOut = 0;
  qsizetype paragraphs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto stack = std::make_unique<ViewStack>();
    stack->view->setString(benchTexts().large.text);
    state.ResumeTiming();
    stack->view->refreshViewportLayout();
    state.PauseTiming();
    laidOut = stack->view->layoutManager().laidOutFragmentCount();
    paragraphs = stack->view->viewportLayout().index.count();
    stack.reset();
    state.ResumeTiming();
  }
  state.counters["laid_out"] = double(laidOut);
  state.counters["paragraphs"] = double(paragraphs);
}

// The plain text given to the stack: the layout's paragraph table and the
// height index made for the whole text, as when a note opens.
void setString(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto stack = std::make_unique<ViewStack>();
    state.ResumeTiming();
    stack->view->setString(benchTexts().large.text);
    state.PauseTiming();
    stack.reset();
    state.ResumeTiming();
  }
}

}  // namespace

void registerViewportBenchmarks() {
  benchmark::RegisterBenchmark("layout/open/10MB", open)->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("layout/set-string/10MB", setString)->Iterations(5)->Unit(benchmark::kMillisecond);
}

}  // namespace nv::bench
