// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// WebAssembly text format to binary through wabt's own text reader, for the
// official suite's modules that come as text. Its header holds no wabt
// type, since wabt's headers do not compile as C++20.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nv::testing {

// The binary module of `text`, or nothing with the reader's first error in
// `error` when the text does not parse or its names do not resolve. The
// binary is not validated: that is the sandbox's own work.
std::optional<std::vector<std::uint8_t>> watToBinary(const std::string& text, bool multiMemory, std::string& error);

}  // namespace nv::testing
