// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The footnote references («[^label]») and definitions («[^label]:» at a
// line's start) of a text, outside its code, and the numbers the footnote
// commands give them. Offsets are UTF-16 offsets.
#include <QHash>
#include <QString>
#include <QStringView>
#include <vector>

#include "Platform/text/Range.h"

namespace nv {

struct MarkdownFootnotes {
  struct Mark {
    QString label;               // between "[^" and "]"
    platform::Range labelRange;  // the label alone
    bool isDefinition = false;   // ":" follows and at most three spaces precede it on its line
    friend bool operator==(const Mark&, const Mark&) = default;
  };

  // The marks of `text` in text order; a mark meeting any of `codeRanges` is left out.
  MarkdownFootnotes(QStringView text, std::vector<platform::Range> codeRanges);

  std::vector<Mark> marks;
};

// One more than the largest label that reads as a signed 64-bit decimal
// integer, at least 1; the largest 64-bit value itself is left out, since
// nothing follows it.
qint64 nextFootnoteNumber(const std::vector<MarkdownFootnotes::Mark>& marks);
// Every label mapped to "1", "2", ... in the order of its first reference,
// then labels only defined in the order of their definitions.
QHash<QString, QString> footnoteRenumbering(const std::vector<MarkdownFootnotes::Mark>& marks);

}  // namespace nv
