#pragma once
// The host's restricted runtime for tests that run real plugin code. None
// is registered until the plugin runner exists, and such tests skip.
namespace nv {
class PluginExecutor;
}

namespace nv::testing {

inline const PluginExecutor* restrictedRuntime() { return nullptr; }

}  // namespace nv::testing
