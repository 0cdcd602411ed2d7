// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plugin runner's process from start to end, over a table of hosts:
// the runner's main hands in the real ones; a test build hands in a host
// that acts as a compromised engine would, to show what the confinement
// leaves it.
//
// The application hands over one end of a socket pair as descriptor 3; the
// process confines its one thread, makes the compute thread, checks the
// connection, confines the whole process, serves it and ends as soon as no
// connection is left. Exit statuses: 0 served, 2 descriptor 3 is no
// connected Unix stream, 3 the process could not be confined.

#include "PluginRunner/HostFunctions.h"

namespace nv::runner {

struct RunnerLayers {
  // The resource limits and the system-call filter. Off only in the test
  // build that shows the layers bound to the threads (Landlock, the dropped
  // capabilities) alone.
  bool processLayers = true;
};

[[noreturn]] void runPluginRunner(HostFunctions hosts, RunnerLayers layers = {});

}  // namespace nv::runner
