// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The requirement a process must satisfy to count as the application's own
// plugin runner: `identifier "<id>" and team "<team>"`, over the runner's
// identifier and the application's team (the build's NORVEL_TEAM_ID). Both
// may hold only ASCII letters, digits, "." and "-"; anything else, or an
// empty value, gives no requirement.
#include <QString>
#include <optional>

namespace nv {

std::optional<QString> ownTeamIdentifier();

std::optional<QString> runnerCodeRequirement(const QString& identifier,
                                             const std::optional<QString>& team = ownTeamIdentifier());

struct RunnerRequirementParts {
  QString identifier;
  QString team;
};
// The identifier and team of a requirement text in the form above.
std::optional<RunnerRequirementParts> parseRunnerCodeRequirement(const QString& requirement);

}  // namespace nv
