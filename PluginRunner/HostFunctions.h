// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plain functions of the runner's two hosts, as one table the worker
// calls through. `real()` holds the hosts themselves; tests hand in fakes.

#include <cstddef>
#include <functional>

struct JSHostCancelToken;
struct JSHostResult;
struct WasmCheckResult;

namespace nv::runner {

struct HostFunctions {
  std::function<JSHostCancelToken*()> cancelTokenCreate;
  std::function<void(JSHostCancelToken*)> cancelTokenSet;
  std::function<void(JSHostCancelToken*)> cancelTokenFree;
  std::function<JSHostResult*(JSHostResult*, const char* source, std::size_t sourceLength, const char* input,
                              std::size_t inputLength, const JSHostCancelToken*)>
      jsHostRun;
  std::function<void(JSHostResult*)> jsHostResultFree;
  // The token is read between slices of the module's run.
  std::function<WasmCheckResult*(WasmCheckResult*, const unsigned char* module, std::size_t moduleLength,
                                 const unsigned char* text, std::size_t textLength, const JSHostCancelToken*)>
      wasmCheckRun;
  std::function<void(WasmCheckResult*)> wasmCheckResultFree;

  static HostFunctions real();
};

}  // namespace nv::runner
