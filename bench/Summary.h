// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Collects every run while the console shows it, and prints the summary
// block at the end: throughput, ratios to md4c and cmark-gfm, edit
// latencies, memory, and each target met or missed.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace nv::bench {

struct RunResult {
  double seconds = 0;  // per iteration
  std::map<std::string, double> counters;
};

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  const std::map<std::string, RunResult>& results() const { return results_; }

 private:
  std::map<std::string, RunResult> results_;
};

void printSummary(const std::map<std::string, RunResult>& results);

}  // namespace nv::bench
