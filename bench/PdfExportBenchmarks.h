// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PDF export of the whole corpus: every document's export page (dark theme
// "sumi", A4) printed through the page printer and finished into a file,
// one after another: "export/pdf/corpus", one row, one run.

namespace nv::bench {

void registerPdfExportBenchmarks();

}  // namespace nv::bench
