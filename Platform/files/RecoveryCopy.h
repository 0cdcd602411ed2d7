// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text that could not be saved to its own file (a read-only folder, a full
// disk, a file another program took away) when the application closes or is
// told to end: kept in the application's data folder,
// $XDG_DATA_HOME/<application identifier>/Recovered, under the note's own
// name ("Notes.md", then "Notes 2.md"…), never overwriting an earlier copy.
// The next start offers what it finds there. Any thread.
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "Platform/files/FileError.h"

namespace nv::platform {

// The folder the copies go to; made on the first copy.
QString recoveryFolder();

// Writes `bytes` to a new file named after `notePath` in the recovery folder
// and answers its path.
FileResult<QString> writeRecoveryCopy(const QString& notePath, QByteArrayView bytes);

// The copies in the recovery folder, by name; none when it is missing.
QStringList recoveryCopies();

}  // namespace nv::platform
