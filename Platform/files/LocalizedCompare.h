// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names in the order a file browser shows them.
#include <QStringView>

class QCollatorSortKey;

namespace nv::platform {

// Negative, zero or positive as `a` sorts before, with or after `b`: by the
// current locale's collation, digits compared as numbers ("file9" before
// "file10"), letter case ignored. Safe from any thread.
int localizedStandardCompare(QStringView a, QStringView b);

// A key that orders `text` as localizedStandardCompare does, for sorting
// many names: keys compare far faster than the names themselves.
QCollatorSortKey localizedStandardSortKey(const QString& text);

}  // namespace nv::platform
