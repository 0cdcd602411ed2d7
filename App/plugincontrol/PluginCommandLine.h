#pragma once
// The plugin authors' command-line tool inside the application's executable:
// runs one developer-tool command on a worker thread while the main thread
// serves its event loop, then prints the JSON report and one line feed on
// standard output and ends the loop with the report's exit status. Nothing
// else is written, stored or opened. Main thread only.
#include <QStringList>

namespace nv {

// `arguments` are the ones after "plugin", in order (possibly none). Needs a
// running QCoreApplication loop to finish: the loop exits with the status.
// There is no plugin runtime yet, so `test` answers "runner-unavailable".
void runPluginCommandLine(const QStringList& arguments);

}  // namespace nv
