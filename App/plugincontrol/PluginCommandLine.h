// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plugin authors' command-line tool inside the application's executable:
// runs one developer-tool command on a worker thread while the main thread
// serves its event loop, then prints the JSON report and one line feed on
// standard output and ends the loop with the report's exit status; asked
// for help, it prints the usage a person reads instead and exits 0. Test
// cases run through a plugin runtime of the tool's own, in the runner the
// application starts (none beside the executable: "runner-unavailable").
// Nothing else is written, stored or opened: no window, settings or plugin
// store. Main thread only.
#include <QStringList>

namespace nv {

// `arguments` are the ones after "plugin", in order (possibly none). Needs a
// running QCoreApplication loop to finish: the loop exits with the status.
void runPluginCommandLine(const QStringList& arguments);

}  // namespace nv
