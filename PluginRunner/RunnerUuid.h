// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A UUID as the runner protocol writes it: 36 characters in the 8-4-4-4-12
// form, hexadecimal digits of either case, nothing around them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nv::runner {

struct RunnerUuid {
  std::array<std::uint8_t, 16> bytes{};

  static std::optional<RunnerUuid> parse(std::string_view text);
  // Version 4, from getrandom; throws std::runtime_error when no randomness is to be had.
  static RunnerUuid random();
  // Upper-case 8-4-4-4-12.
  std::string text() const;

  bool operator==(const RunnerUuid&) const = default;
};

}  // namespace nv::runner
