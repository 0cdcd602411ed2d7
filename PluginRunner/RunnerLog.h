// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the runner writes its one kind of record, the error of a rejected
// connection. The runner's own writes to syslog(3) under the ident
// "app.norvel.plugins" at priority error; tests hand in one that counts.
// Any thread.

#include <string_view>

namespace nv::runner {

class RunnerLog {
 public:
  virtual ~RunnerLog() = default;
  virtual void error(std::string_view message) = 0;
};

class SyslogRunnerLog : public RunnerLog {
 public:
  static constexpr const char* ident = "app.norvel.plugins";
  void error(std::string_view message) override;
};

}  // namespace nv::runner
