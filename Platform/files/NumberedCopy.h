// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A copy kept beside a file when two versions of it cannot both stay under
// its name: "Notes 2.md", "Notes 3.md"… in the file's folder, the first name
// that is free, made exclusively so that nothing is ever overwritten. Any
// thread.
#include <QByteArrayView>
#include <QString>

#include "Platform/files/FileError.h"

namespace nv::platform {

// Writes `bytes` to the first free numbered name beside `path` (which need
// not exist) and answers that path.
FileResult<QString> writeNumberedCopy(const QString& path, QByteArrayView bytes);

}  // namespace nv::platform
