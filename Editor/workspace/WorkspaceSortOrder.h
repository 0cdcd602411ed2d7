// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The orders of a workspace listing and the options a listing takes.
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace nv {

enum class WorkspaceSortOrder { name, created, modified, type };

namespace WorkspaceSortOrderInfo {
// "name", "created", "modified", "type": the stored form.
QString rawValue(WorkspaceSortOrder order);
// Nothing for any other text.
std::optional<WorkspaceSortOrder> fromRawValue(QStringView raw);
// The four orders, in the order above.
const QList<WorkspaceSortOrder>& allCases();
}  // namespace WorkspaceSortOrderInfo

struct WorkspaceListingOptions {
  WorkspaceSortOrder sortOrder = WorkspaceSortOrder::name;
  bool descending = false;
  bool showExtensions = false;  // for showing names; the listing ignores it
  bool showHidden = false;

  bool operator==(const WorkspaceListingOptions&) const = default;
};

}  // namespace nv
