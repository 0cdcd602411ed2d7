// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text in an unknown encoding, through ICU's charset detector. Any thread.
#include <QByteArray>
#include <QString>
#include <optional>

namespace nv {

// The text of `bytes` in the most likely encoding that converts them
// without an illegal or unmapped sequence: the detector's matches from the
// most confident, ties going to GB18030, Shift_JIS and windows-1252 in that
// order (ISO-8859-1 is read as windows-1252), UTF forms skipped. None when
// no match converts.
std::optional<QString> detectedText(const QByteArray& bytes);

}  // namespace nv
