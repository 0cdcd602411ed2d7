// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/WorkspaceSavedPosition.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace nv {

// Turns a note's position into compact JSON and back. The writer stores each range as a pair, so
// location 12 and length 5 become [12,5]; numbers travel as doubles. The reader checks that the
// text belongs to the asked note, then refuses it for bad ranges but merely falls back to defaults
// for bad scroll or length values.
QString savedPositionText(const QString& documentURL, const WorkspaceNavigationPosition& position) {
  QJsonArray ranges;
  for (const platform::Range& range : position.selectedRanges)
    ranges.append(QJsonArray{double(range.location), double(range.length)});
  const QJsonObject object{
      {QStringLiteral("document"), documentURL},
      {QStringLiteral("ranges"), ranges},
      {QStringLiteral("upstream"), position.selectionAffinity == platform::Affinity::upstream},
      {QStringLiteral("scrollX"), position.scrollOrigin.x()},
      {QStringLiteral("scrollY"), position.scrollOrigin.y()},
      {QStringLiteral("length"), double(position.textLength)},
  };
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<WorkspaceNavigationPosition> savedPosition(const QString& text, const QString& documentURL) {
  const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8());
  if (!parsed.isObject()) return std::nullopt;
  const QJsonObject object = parsed.object();
  if (object.value(QStringLiteral("document")).toString() != documentURL) return std::nullopt;
  WorkspaceNavigationPosition position;
  for (const QJsonValue& value : object.value(QStringLiteral("ranges")).toArray()) {
    const QJsonArray pair = value.toArray();
    // A missing or non-numeric entry reads as -1 and is refused below. The limit of 1e15 lies
    // under 2^53, so a double still holds such whole numbers exactly.
    const double location = pair.at(0).toDouble(-1);
    const double length = pair.at(1).toDouble(-1);
    // Whole, non-negative offsets only.
    if (pair.size() != 2 || location < 0 || length < 0 || location != std::floor(location) ||
        length != std::floor(length) || location + length > 1e15)
      return std::nullopt;
    position.selectedRanges.append(platform::Range(qsizetype(location), qsizetype(length)));
  }
  // A position without a selection is of no use and counts as unreadable.
  if (position.selectedRanges.isEmpty()) return std::nullopt;
  position.selectionAffinity =
      object.value(QStringLiteral("upstream")).toBool() ? platform::Affinity::upstream : platform::Affinity::downstream;
  const double x = object.value(QStringLiteral("scrollX")).toDouble();
  const double y = object.value(QStringLiteral("scrollY")).toDouble();
  // A missing or non-finite coordinate becomes 0.
  position.scrollOrigin = QPointF(std::isfinite(x) ? x : 0, std::isfinite(y) ? y : 0);
  const double length = object.value(QStringLiteral("length")).toDouble(-1);
  // A missing or invalid length leaves the default and keeps the rest.
  if (length >= 0 && length == std::floor(length) && length <= 1e15) position.textLength = qint64(length);
  position.fromEarlierRun = true;
  return position;
}

}  // namespace nv
