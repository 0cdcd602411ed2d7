// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// The runner's own, since it links no Qt.

#include <cstddef>
#include <cstdint>

namespace wasmhost {

bool isStrictUtf8(const std::uint8_t* bytes, std::size_t length);

}  // namespace wasmhost
