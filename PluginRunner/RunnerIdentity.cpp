// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/RunnerIdentity.h"

#include <algorithm>

#ifndef NORVEL_APP_IDENTIFIER
// Derives the runner's identity from two build constants and, from that identity, the requirement
// for a host. Without a usable host and team there is no requirement, and the listener then
// refuses the connection.
#define NORVEL_APP_IDENTIFIER "app.norvel.Norvel"
#endif
#ifndef NORVEL_TEAM_ID
#define NORVEL_TEAM_ID ""
#endif

namespace nv::runner {
namespace {

// Every byte of a non-ASCII scalar is above 0x7F, so a byte test is a scalar test.
bool isRunnerIdentifier(std::string_view text) {
  // True for empty text as well, so callers test for that themselves.
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
  });
}

}  // namespace

RunnerIdentity RunnerIdentity::built() {
  RunnerIdentity identity;
  identity.bundleIdentifier = std::string(NORVEL_APP_IDENTIFIER) + std::string(runnerBundleSuffix);
  // An empty constant leaves the team unset rather than set to an empty string.
  if (std::string_view(NORVEL_TEAM_ID).size() > 0) identity.teamIdentifier = NORVEL_TEAM_ID;
  return identity;
}

std::optional<std::string> signingTeamIdentifier(const RunnerIdentity& identity) { return identity.teamIdentifier; }

std::optional<CodeRequirement> hostCodeRequirement(std::string_view host, const RunnerIdentity& identity) {
  if (host.empty() || !isRunnerIdentifier(host)) return std::nullopt;
  const std::optional<std::string> team = signingTeamIdentifier(identity);
  if (!team || team->empty() || !isRunnerIdentifier(*team)) return std::nullopt;
  CodeRequirement requirement{std::string(host), *team, {}};
  // Neither part can hold a quote or a space after the checks above, so the quoted text has only
  // one reading. Host "a.b" with team "T1" gives: identifier "a.b" and team "T1".
  requirement.text = "identifier \"" + requirement.hostIdentifier + "\" and team \"" + requirement.team + "\"";
  return requirement;
}

}  // namespace nv::runner
