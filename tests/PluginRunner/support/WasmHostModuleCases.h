// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The WebAssembly host's module cases (compiled from
// tests/PluginRunner/wasmhost/modules at build time) and the status each
// ends with, for the host's own tests and for the same cases sent through
// the confined runner.

#include <cstdint>
#include <vector>

namespace nv::testing {

// One row of the table below. The name points to a string literal, so copies of a row are cheap
// and stay valid for the whole program.
struct WasmHostModuleCase {
  const char* module;
  std::uint32_t status;
};

// Several rows belong together as the two sides of a limit: grow_to_cap ends with 0 and
// grow_past_cap with 5, fixed_check_262144 with 0 and fixed_check_262145 with 4,
// fixed_offset_at_end with 0 and fixed_offset_past_end with 3. Change such rows together. The
// negative fixed_check rows differ among themselves too: -1 and -2 end with 2, -4 with 4, and -3
// and -5 with 3. Each call builds a new vector, so a caller may change its own.
inline std::vector<WasmHostModuleCase> wasmHostModuleCases() {
  return {
      {"with_import", 1},
      {"disabled_simd", 1},
      {"disabled_threads", 1},
      {"disabled_exceptions", 1},
      {"disabled_memory64", 1},
      {"disabled_function_references", 1},
      {"feature_tail_call", 0},
      {"feature_multi_value", 0},
      {"feature_bulk_memory", 0},
      {"feature_reference_types", 0},
      {"feature_extended_const", 0},
      {"feature_start", 0},
      {"two_memories", 1},
      {"two_tables", 5},
      {"memory_33mib", 5},
      {"table_1025", 5},
      {"grow_past_cap", 5},
      {"grow_to_cap", 0},
      {"grow_own_max", 0},
      {"start_trap", 1},
      {"start_loop", 6},
      {"start_grow", 5},
      {"check_loop", 6},
      {"check_bulk_loop", 6},
      {"check_unreachable", 3},
      {"check_divide_by_zero", 3},
      {"check_out_of_bounds", 3},
      {"check_recursion", 3},
      {"check_indirect_recursion", 3},
      {"fixed_prepare_zero", 3},
      {"fixed_prepare_negative", 3},
      {"fixed_prepare_no_room", 3},
      {"fixed_prepare_near_2_31", 3},
      {"fixed_check_-1", 2},
      {"fixed_check_-2", 2},
      {"fixed_check_-4", 4},
      {"fixed_check_262145", 4},
      {"fixed_check_0", 3},
      {"fixed_check_-3", 3},
      {"fixed_check_-5", 3},
      {"fixed_check_262144", 0},
      {"fixed_offset_negative", 3},
      {"fixed_offset_past_end", 3},
      {"fixed_offset_at_end", 0},
      {"fixed_report_not_utf8", 3},
      {"fixed_report_overlong", 3},
      {"missing_report_offset", 1},
      {"check_with_parameter", 1},
      {"prepare_returns_i64", 1},
  };
}

}  // namespace nv::testing
