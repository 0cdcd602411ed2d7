// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/TableCellAnnouncement.h"

#include <QCoreApplication>

namespace nv {

namespace {

// Line breaks read as spaces, runs of white space as one space.
QString spokenCellText(const QString& text) {
  QString spoken;
  bool pendingSpace = false;
  for (const QChar unit : text) {
    if (unit.isSpace()) {
      // White space before the first word sets no pending space, and white space after the last is
      // never written out, so both ends come out trimmed.
      pendingSpace = !spoken.isEmpty();
      continue;
    }
    if (pendingSpace) spoken += u' ';
    pendingSpace = false;
    spoken += unit;
  }
  return spoken;
}

}  // namespace

QString tableCellAnnouncement(const TableHitMap::Cell& cell, const std::optional<QString>& header, qsizetype rowCount,
                              qsizetype columnCount, bool includesTable) {
  QString text = spokenCellText(cell.text);
  // A cell holding nothing but white space also ends up here.
  if (text.isEmpty()) text = QCoreApplication::translate("TableCellAnnouncer", "empty");
  const QString column = QString::number(cell.column + 1);
  const QString row = QString::number(cell.row + 1);
  // A missing header and a blank one both give an empty string, which selects the phrase without a
  // header name.
  const QString spokenHeader = header ? spokenCellText(*header) : QString();
  QString phrase;
  // The values go into one arg() call, which replaces the markers in a single pass, so a cell text
  // that itself contains %2 is left alone. Text 7 at row 2, column 0 under Price reads "7, Price,
  // row 3, column 1".
  if (cell.row == 0)
    phrase = QCoreApplication::translate("TableCellAnnouncer", "%1, header, column %2").arg(text, column);
  else if (!spokenHeader.isEmpty())
    phrase = QCoreApplication::translate("TableCellAnnouncer", "%1, %2, row %3, column %4")
                 .arg(text, spokenHeader, row, column);
  else
    phrase = QCoreApplication::translate("TableCellAnnouncer", "%1, row %2, column %3").arg(text, row, column);
  if (!includesTable) return phrase;
  // Singular and plural are separate source strings, so each can have its own translation.
  const QString rows = (rowCount == 1 ? QCoreApplication::translate("TableCellAnnouncer", "%1 row")
                                      : QCoreApplication::translate("TableCellAnnouncer", "%1 rows"))
                           .arg(rowCount);
  const QString columns = (columnCount == 1 ? QCoreApplication::translate("TableCellAnnouncer", "%1 column")
                                            : QCoreApplication::translate("TableCellAnnouncer", "%1 columns"))
                              .arg(columnCount);
  // The size comes first, and the cell's phrase follows it unchanged.
  return QCoreApplication::translate("TableCellAnnouncer", "Table, %1, %2.").arg(rows, columns) + u' ' + phrase;
}

}  // namespace nv
