// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who the runner is: its bundle identifier (the application's identifier
// followed by ".pluginrunner") and its team identifier, both build
// constants, and the requirement a peer must meet, built from them. Tests
// hand in other identities. Plain values; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace nv::runner {

struct RunnerIdentity {
  std::optional<std::string> bundleIdentifier;
  std::optional<std::string> teamIdentifier;

  // The identity this build was made with.
  static RunnerIdentity built();
};

// Names the host and its team; `text` reads
// identifier "<host>" and team "<team>".
struct CodeRequirement {
  std::string hostIdentifier;
  std::string team;
  std::string text;

  bool operator==(const CodeRequirement&) const = default;
};

inline constexpr std::string_view runnerBundleSuffix = ".pluginrunner";

// The team identifier the runner was built for, or none.
std::optional<std::string> signingTeamIdentifier(const RunnerIdentity& identity);
// None for an empty host, no or an empty team, or either holding a character
// outside ASCII letters, digits, "." and "-".
std::optional<CodeRequirement> hostCodeRequirement(std::string_view host, const RunnerIdentity& identity);

}  // namespace nv::runner
