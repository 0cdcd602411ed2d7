// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file manager's thumbnail: the built norvel-thumbnailer started as a
// file manager starts it, "-s 256" on a note with a heading, tasks, code, a
// formula, a table and a diagram, timed from start to exit:
// "preview/thumbnailer/256", one process per iteration.

namespace nv::bench {

void registerThumbnailerBenchmarks();

}  // namespace nv::bench
