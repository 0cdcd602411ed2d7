// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A very long stretch of text (a note of one long line) is handled in pieces
// whose cuts follow from the text alone.
#include <QStringView>
#include <vector>

#include "Platform/text/Range.h"

namespace nv::platform {

// Appends to `pieces` ranges of about `length` units covering [from, to),
// each but the last ending after a space where one is within `length`
// more units, else between two characters (never inside a surrogate pair,
// a combining sequence or a joined emoji); one range for a short stretch.
void cutTextPieces(QStringView text, qsizetype from, qsizetype to, qsizetype length, std::vector<Range>& pieces);

}  // namespace nv::platform
