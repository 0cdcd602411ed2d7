// SPDX-License-Identifier: GPL-3.0-or-later
// norvel-plugin-runner: runs plugins for the application that started it,
// confined (RunnerProcess.h).
#include "PluginRunner/RunnerProcess.h"

int main() { nv::runner::runPluginRunner(nv::runner::HostFunctions::real()); }
