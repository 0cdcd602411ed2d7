#include "ViewportBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QFont>

#include "BenchTexts.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/view/ScrollView.h"

namespace nv::bench {

namespace {

// The text in a 900 × 700 editor view stack; the index is built and the first window laid out while timed.
void open(benchmark::State& state) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(16);
  qsizetype laidOut = 0;
  qsizetype paragraphs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scroll = std::make_unique<platform::ScrollView>();
    auto* view = new NativeTextView;
    view->baseFont = font;
    view->setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, font}});
    scroll->setViewportWidget(view);
    auto* container = new NativeTextViewContainer;
    container->setTextView(view);
    scroll->setDocumentView(container);
    scroll->resize(900, 700);
    scroll->show();
    container->setFrameSize(QSizeF(scroll->viewport()->width(), 700));
    view->setString(benchTexts().large.text);
    state.ResumeTiming();
    view->refreshViewportLayout();
    state.PauseTiming();
    laidOut = view->layoutManager().laidOutFragmentCount();
    paragraphs = view->viewportLayout().index.count();
    scroll.reset();
    state.ResumeTiming();
  }
  state.counters["laid_out"] = double(laidOut);
  state.counters["paragraphs"] = double(paragraphs);
}

}  // namespace

void registerViewportBenchmarks() {
  benchmark::RegisterBenchmark("layout/open/10MB", open)->Iterations(3)->Unit(benchmark::kMillisecond);
}

}  // namespace nv::bench
