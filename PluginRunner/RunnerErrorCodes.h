// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error codes the runner answers, the same strings the application's
// plugin contract knows. Nothing else ever goes into a reply's error.

#include <array>
#include <string_view>

namespace nv::runner::code {

inline constexpr std::string_view invalidRequest = "invalid-request";
inline constexpr std::string_view sourceLimit = "source-limit";
inline constexpr std::string_view inputLimit = "input-limit";
inline constexpr std::string_view busy = "busy";
inline constexpr std::string_view memoryLimit = "memory-limit";
inline constexpr std::string_view invalidInput = "invalid-input";
inline constexpr std::string_view jsException = "js-exception";
inline constexpr std::string_view invalidResult = "invalid-result";
inline constexpr std::string_view outputLimit = "output-limit";
inline constexpr std::string_view timeout = "timeout";
inline constexpr std::string_view cancelled = "cancelled";
inline constexpr std::string_view invalidWasm = "invalid-wasm";
inline constexpr std::string_view workerCrashed = "worker-crashed";

inline constexpr std::array<std::string_view, 13> all = {
    invalidRequest, sourceLimit, inputLimit, busy,      memoryLimit, invalidInput, jsException,
    invalidResult,  outputLimit, timeout,    cancelled, invalidWasm, workerCrashed};

}  // namespace nv::runner::code
