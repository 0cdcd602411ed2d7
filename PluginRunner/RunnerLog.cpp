// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/RunnerLog.h"

#include <syslog.h>

#include <string>

namespace nv::runner {

// Copies the message, since a string_view need not end in a null byte, and logs it through "%s" so
// that percent signs stay literal.
void SyslogRunnerLog::error(std::string_view message) {
  const std::string text(message);
  openlog(ident, LOG_PID, LOG_USER);
  syslog(LOG_ERR, "%s", text.c_str());
}

}  // namespace nv::runner
