// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/HostFunctions.h"

#include "PluginRunner/jshost/JSHost.h"
#include "PluginRunner/wasmhost/WasmHost.h"

namespace nv::runner {

namespace {

// Builds the table through which the worker reaches the two hosts. Its entries are the hosts' own
// functions, except the module check, which passes through an adapter that turns the cancel token
// into a stop callback. The callback keeps the bare pointer, so the token must outlive the run.
WasmCheckResult* runCancellableCheck(WasmCheckResult* result, const unsigned char* module, std::size_t moduleLength,
                                     const unsigned char* text, std::size_t textLength,
                                     const JSHostCancelToken* token) {
  return wasmhost::wasmCheckRunWithConfig(
      result, module, moduleLength, text, textLength,
      wasmhost::wasmCheckConfig([token] { return ::jsHostCancelTokenIsSet(token) != 0; }));
}

}  // namespace

HostFunctions HostFunctions::real() {
  // Filled by position: the order must stay that of the members in HostFunctions.
  return HostFunctions{::jsHostCancelTokenCreate, ::jsHostCancelTokenSet, ::jsHostCancelTokenFree, ::jsHostRun,
                       ::jsHostResultFree,        runCancellableCheck,    ::wasmCheckResultFree};
}

}  // namespace nv::runner
