#pragma once
// Quick open's ranking over a large workspace: 20,000 paths for a typed
// query, as every keystroke ranks them again.
namespace nv::bench {

void registerWorkspaceBenchmarks();

}  // namespace nv::bench
