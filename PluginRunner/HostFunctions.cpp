#include "PluginRunner/HostFunctions.h"

#include "PluginRunner/jshost/JSHost.h"
#include "PluginRunner/wasmhost/WasmHost.h"

namespace nv::runner {

HostFunctions HostFunctions::real() {
  return HostFunctions{::jsHostCancelTokenCreate, ::jsHostCancelTokenSet, ::jsHostCancelTokenFree, ::jsHostRun,
                       ::jsHostResultFree,        ::wasmCheckRun,         ::wasmCheckResultFree};
}

}  // namespace nv::runner
