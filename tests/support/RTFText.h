// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of RTF as the editor writes it, for checking where things land:
// paragraphs and line breaks end in "\n", tabs are "\t", Unicode escapes are
// read with their one fallback character skipped, each picture is
// "[picture]", and the font table and field instructions are left out.
#include <QByteArray>
#include <QString>

namespace nv::testing {

QString rtfText(const QByteArray& rtf);

// True when every group that opens also closes, and none closes early.
bool bracesBalance(const QByteArray& rtf);

// The largest magnitude of any control word's numeric parameter.
qint64 largestParameter(const QByteArray& rtf);

}  // namespace nv::testing
