// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sandbox's test modules (compiled from tests/PluginRunner/wasmbox/modules
// at build time) and the plugin runner's configuration of the sandbox by
// its numbers.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PluginRunner/wasmbox/wasmbox.h"

namespace nv::testing {

inline std::vector<std::uint8_t> wasmTestModule(const std::string& stem) {
  std::ifstream file(std::string(NORVEL_WASM_MODULES) + "/" + stem + ".wasm", std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// One table, one memory of at most 32 MiB, a table of at most 1024 elements,
// call depth 1000, and the module caps the Markdown check runs under.
inline wasmbox::Config runnerSandboxConfig(std::uint64_t fuel = 8000000000) {
  wasmbox::Config config;
  config.features = {"mutable-globals", "saturating-float-to-int",
                     "sign-extension",  "reference-types",
                     "multi-value",     "bulk-memory",
                     "tail-call",       "multi-memory",
                     "extended-const"};
  config.fuel = fuel;
  config.callDepth = 1000;
  config.valueStackSlots = 1000;
  config.maxValueStackSlots = 1000000;
  config.memoryBytes = 33554432;
  config.tableElements = 1024;
  config.instances = 1;
  config.tables = 1;
  config.memories = 1;
  config.caps.globals = 1000;
  config.caps.functions = 10000;
  config.caps.tables = 100;
  config.caps.elementSegments = 1000;
  config.caps.memories = 1;
  config.caps.dataSegments = 1000;
  config.caps.parameters = 32;
  config.caps.results = 32;
  config.caps.bodyBytes = 1000;
  config.caps.bodyBytesPerFunction = 40;
  return config;
}

}  // namespace nv::testing
