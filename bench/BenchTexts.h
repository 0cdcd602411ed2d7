// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts the benchmarks run on: the corpus beside the repository joined
// in name order (about 2.3 MB), and that text repeated to 10 MiB. Without a
// corpus a generated document stands in, and the summary says so.
#include <QString>
#include <string>

namespace nv::bench {

struct BenchText {
  std::string name;  // "corpus" or "10MB"
  std::string utf8;
  QString text;
};

struct BenchTexts {
  BenchText corpus;
  BenchText large;
  // False when the generated stand-in was used.
  bool fromCorpus = false;
};

// Loaded once.
const BenchTexts& benchTexts();

}  // namespace nv::bench
