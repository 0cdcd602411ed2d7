// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark program: registers every benchmark, runs those the command
// line selects, then prints the summary.
#include <benchmark/benchmark.h>

#include "CodeHighlightBenchmarks.h"
#include "EditBenchmarks.h"
#include "EventLoopTrace.h"
#include "ExportPageBenchmarks.h"
#include "FindBenchmarks.h"
#include "KeystrokeBenchmarks.h"
#include "LayoutBenchmarks.h"
#include "OpenParseBenchmarks.h"
#include "PaneBenchmarks.h"
#include "ParseBenchmarks.h"
#include "PathologicalBenchmarks.h"
#include "PdfExportBenchmarks.h"
#include "PluginBenchmarks.h"
#include "QuickOpenReturnBenchmarks.h"
#include "RichTextBenchmarks.h"
#include "SpellingBenchmarks.h"
#include "Summary.h"
#include "ThumbnailerBenchmarks.h"
#include "ViewportBenchmarks.h"
#include "WorkspaceBenchmarks.h"

int main(int argc, char** argv) {
  // Layout needs fonts, the editor view widgets: a windowless platform unless one is chosen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The PDF export benchmark loads the web engine module as the application does.
  nv::bench::TracingApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Memory first, while the allocator holds little else.
  nv::bench::registerMemoryBenchmark();
  nv::bench::registerParseBenchmarks();
  nv::bench::registerOpenParseBenchmarks();
  nv::bench::registerPathologicalBenchmarks();
  nv::bench::registerEditBenchmarks();
  nv::bench::registerKeystrokeBenchmarks();
  nv::bench::registerFindBenchmarks();
  nv::bench::registerSpellingBenchmarks();
  nv::bench::registerLayoutBenchmarks();
  nv::bench::registerViewportBenchmarks();
  nv::bench::registerWorkspaceBenchmarks();
  nv::bench::registerQuickOpenReturnBenchmarks();
  nv::bench::registerCodeHighlightBenchmarks();
  nv::bench::registerRichTextBenchmarks();
  nv::bench::registerPaneBenchmarks();
  nv::bench::registerExportPageBenchmarks();
  nv::bench::registerPdfExportBenchmarks();
  nv::bench::registerThumbnailerBenchmarks();
  nv::bench::registerPluginBenchmarks();
  nv::bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  nv::bench::printSummary(reporter.results());
  benchmark::Shutdown();
  return 0;
}
