// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The freedesktop Trash keeps, beside every item in its "files" folder, an
// info file in its "info" folder saying where the item came from. An item
// moved out of the Trash by other means than a restore leaves its info file
// behind, and one moved back in needs a new one; these keep them in step.
#include <QString>
#include <optional>

#include "Platform/files/FileError.h"

namespace nv::platform::trash {

// The info file of an item lying directly in a Trash's "files" folder (the
// user's Trash under the data home, or a volume's ".Trash-UID" or
// ".Trash/UID"); nothing for any other path.
std::optional<QString> infoFile(const QString& pathInTrash);

// Writes the info file of an item now in the Trash, recording where it
// lay and when it was deleted; an existing info file is left alone.
FileResult<void> writeInfo(const QString& pathInTrash, const QString& originalPath);
// Removes the info file of an item that left the Trash; a missing one is fine.
FileResult<void> removeInfo(const QString& pathInTrash);

}  // namespace nv::platform::trash
