// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/RunnerCodeRequirement.h"

#include <QRegularExpression>

#ifndef NORVEL_TEAM_ID
// Writes and reads the text that ties a runner to an identifier and a team. Both directions apply
// the same character rule, so what runnerCodeRequirement writes parses back into the same two
// parts.
#define NORVEL_TEAM_ID ""
#endif

namespace nv {

namespace {

bool isRequirementValue(const QString& value) {
  if (value.isEmpty()) return false;
  for (const QChar c : value) {
    const char16_t u = c.unicode();
    // Compares with ASCII ranges, so letters such as "é" are refused, and so are quotes and
    // spaces, which could otherwise alter the quoted form.
    const bool allowed =
        (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '-';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

std::optional<QString> ownTeamIdentifier() {
  const QString team = QStringLiteral(NORVEL_TEAM_ID);
  if (team.isEmpty()) return std::nullopt;
  return team;
}

std::optional<QString> runnerCodeRequirement(const QString& identifier, const std::optional<QString>& team) {
  if (!isRequirementValue(identifier) || !team || !isRequirementValue(*team)) return std::nullopt;
  return QStringLiteral("identifier \"%1\" and team \"%2\"").arg(identifier, *team);
}

std::optional<RunnerRequirementParts> parseRunnerCodeRequirement(const QString& requirement) {
  static const QRegularExpression form(QStringLiteral("^identifier \"([^\"]*)\" and team \"([^\"]*)\"$"));
  const QRegularExpressionMatch match = form.match(requirement);
  if (!match.hasMatch()) return std::nullopt;
  RunnerRequirementParts parts{match.captured(1), match.captured(2)};
  // The pattern accepts any unquoted text, even none, so the character rule is applied again to
  // both parts.
  if (!isRequirementValue(parts.identifier) || !isRequirementValue(parts.team)) return std::nullopt;
  return parts;
}

}  // namespace nv
