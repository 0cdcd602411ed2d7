// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WorkspaceSortOrder.h"

namespace nv::WorkspaceSortOrderInfo {

// Without a default label the compiler can warn about an enumerator left out; the empty text is
// reached only by a value outside the enum.
QString rawValue(WorkspaceSortOrder order) {
  switch (order) {
    case WorkspaceSortOrder::name:
      return QStringLiteral("name");
    case WorkspaceSortOrder::created:
      return QStringLiteral("created");
    case WorkspaceSortOrder::modified:
      return QStringLiteral("modified");
    case WorkspaceSortOrder::type:
      return QStringLiteral("type");
  }
  return {};
}

// Searching through rawValue() keeps the texts in one place. The match is exact, so "Name" gives
// nothing.
std::optional<WorkspaceSortOrder> fromRawValue(QStringView raw) {
  for (const WorkspaceSortOrder order : allCases()) {
    if (raw == rawValue(order)) return order;
  }
  return std::nullopt;
}

// An order missing here could be written but not read back.
const QList<WorkspaceSortOrder>& allCases() {
  static const QList<WorkspaceSortOrder> cases{WorkspaceSortOrder::name, WorkspaceSortOrder::created,
                                               WorkspaceSortOrder::modified, WorkspaceSortOrder::type};
  return cases;
}

}  // namespace nv::WorkspaceSortOrderInfo
