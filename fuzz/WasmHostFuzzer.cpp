// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes through the Markdown check's host: the input's first two bytes
// give the text's length (taken from the end), the rest is the module. Run
// with small fuel; whatever the input, the result is one of the seven
// statuses, with a null output unless it is 0, and a report that is UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "PluginRunner/wasmhost/StrictUtf8.h"
#include "PluginRunner/wasmhost/WasmHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t rest = size - 2;
  const std::size_t textLength = (std::size_t(data[0]) | std::size_t(data[1]) << 8) % (rest + 1);
  const std::uint8_t* module = data + 2;
  const std::size_t moduleLength = rest - textLength;
  const std::uint8_t* text = module + moduleLength;

  wasmbox::Config config = wasmhost::wasmCheckConfig();
  config.fuel = 100000;
  WasmCheckResult result{};
  wasmhost::wasmCheckRunWithConfig(&result, module, moduleLength, text, textLength, config);
  if (result.status > wasmCheckTimeout) std::abort();
  if (result.status != wasmCheckSucceeded && (result.output || result.length)) std::abort();
  if (result.status == wasmCheckSucceeded && !wasmhost::isStrictUtf8(result.output, result.length)) std::abort();
  wasmCheckResultFree(&result);
  if (result.output || result.length) std::abort();
  return 0;
}
