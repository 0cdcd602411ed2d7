// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/TableSpokenText.h"

#include "Platform/text/AttributedString.h"

namespace nv::MarkdownStyler {

// Builds a cell's spoken text by replacing marked runs with the strings they carry. The runs are
// visited from the end, because a replacement of another length would shift the ranges after it.
QString spokenText(const platform::AttributedString& cell) {
  QString text = cell.string();
  cell.enumerateAttribute(attr::tableSpokenText(), platform::Range(0, cell.length()),
                          // Stored runs: two formulas side by side are two runs.
                          platform::AttributedString::EnumerationOption::reverse |
                              platform::AttributedString::EnumerationOption::longestEffectiveRangeNotRequired,
                          [&](const QVariant* value, platform::Range range, bool&) {
                            // A run without the attribute, or with a value that is not a string,
                            // keeps its characters.
                            if (value && value->metaType() == QMetaType::fromType<QString>())
                              text.replace(range.location, range.length, value->toString());
                          });
  return text;
}

}  // namespace nv::MarkdownStyler
