// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/TableImagePlacement.h"

#include <QList>
#include <algorithm>

#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;

namespace {

// The unescaped pipes of `line`, as offsets in it.
QList<qsizetype> tableImagePipes(QStringView line) {
  QList<qsizetype> pipes;
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line[i] == u'\\') {
      ++i;
    } else if (line[i] == u'|') {
      pipes.append(i);
    }
  }
  return pipes;
}

// One line of cell text: line breaks become spaces and pipes are escaped.
QString tableImageCellText(const QString& markdown) {
  QString cell;
  for (qsizetype i = 0; i < markdown.size(); ++i) {
    const QChar c = markdown[i];
    if (c == u'\r' && i + 1 < markdown.size() && markdown[i + 1] == u'\n') continue;
    if (c == u'\n' || c == u'\r') {
      cell += u' ';
    } else if (c == u'|' && (i == 0 || markdown[i - 1] != u'\\')) {
      cell += QStringLiteral("\\|");
    } else {
      cell += c;
    }
  }
  return cell.trimmed();
}

bool tableImageSeparates(QChar c) { return c.isSpace() || c == u'|'; }

}  // namespace

std::optional<TableImagePlacement> tableImagePlacement(QStringView text, Range table, Range selection,
                                                       const QString& markdown) {
  if (table.length <= 0 || table.end() > text.size()) return std::nullopt;
  // The end of the last row, before its line break.
  const qsizetype tableEnd = platform::textutil::lineStartEndContentsEnd(text, Range(table.end() - 1, 0)).contentsEnd;
  if (selection.location <= table.location || selection.location > tableEnd) return std::nullopt;

  const auto row = platform::textutil::lineStartEndContentsEnd(text, Range(selection.location, 0));
  const qsizetype delimiter = platform::textutil::lineStartEndContentsEnd(text, Range(table.location, 0)).end;
  const qsizetype rowLength = row.contentsEnd - row.start;
  const QList<qsizetype> pipes = tableImagePipes(text.sliced(row.start, rowLength));
  qsizetype at = selection.location - row.start;
  qsizetype end = selection.end() - row.start;
  // A caret between an escaping backslash and its pipe goes before the backslash.
  if (selection.length == 0 && at > 0 && at < rowLength && text[selection.location - 1] == u'\\' &&
      text[selection.location] == u'|')
    end = --at;
  const bool inOneCell =
      row.start != delimiter && !pipes.isEmpty() && pipes.first() < at && end <= rowLength &&
      std::any_of(pipes.cbegin(), pipes.cend(), [&](qsizetype pipe) { return pipe >= end; }) &&
      std::none_of(pipes.cbegin(), pipes.cend(), [&](qsizetype pipe) { return pipe >= at && pipe < end; });
  if (inOneCell) {
    const Range range(row.start + at, end - at);
    QString cell = tableImageCellText(markdown);
    if (!tableImageSeparates(text[range.location - 1])) cell.prepend(u' ');
    if (!tableImageSeparates(text[range.end()])) cell.append(u' ');
    return TableImagePlacement{range, cell};
  }
  // After the last row, a blank line apart, in the table's own line ending.
  const qsizetype lastBreak = platform::textutil::lineBreakLength(text, tableEnd);
  const QString lineEnd = lastBreak > 0 ? text.sliced(tableEnd, lastBreak).toString() : QStringLiteral("\n");
  QString placed = lineEnd + lineEnd + markdown;
  // A line of text right below the table stays a paragraph of its own.
  if (lastBreak > 0) {
    const auto next = platform::textutil::lineStartEndContentsEnd(text, Range(tableEnd + lastBreak, 0));
    if (!platform::textutil::consistsOfWhitespaceAndNewlines(text.sliced(next.start, next.contentsEnd - next.start)))
      placed += lineEnd;
  }
  return TableImagePlacement{Range(tableEnd, 0), placed};
}

}  // namespace nv
