// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Building the exported page of the largest corpus document (export mode,
// the default look): "export/page/<file name>", one row.

namespace nv::bench {

void registerExportPageBenchmarks();

}  // namespace nv::bench
