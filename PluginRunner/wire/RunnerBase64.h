// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Base64 as RFC 4648 writes it: the standard alphabet with padding. The
// reader takes only the canonical form (no spaces, no missing padding, no
// set bits past the data), so every byte string has one text.

#include <optional>
#include <string>
#include <string_view>

namespace nv::runner {

std::string encodeBase64(std::string_view bytes);
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace nv::runner
