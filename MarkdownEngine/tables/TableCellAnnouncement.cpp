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
      pendingSpace = !spoken.isEmpty();
      continue;
    }
    if (pendingSpace) spoken += u' ';
    pendingSpace = false;
    spoken += unit;
  }
  return spoken;
}

QString announcementText(const char* text) { return QCoreApplication::translate("TableCellAnnouncer", text); }

}  // namespace

QString tableCellAnnouncement(const TableHitMap::Cell& cell, const std::optional<QString>& header, qsizetype rowCount,
                              qsizetype columnCount, bool includesTable) {
  QString text = spokenCellText(cell.text);
  if (text.isEmpty()) text = announcementText("empty");
  const QString column = QString::number(cell.column + 1);
  const QString row = QString::number(cell.row + 1);
  const QString spokenHeader = header ? spokenCellText(*header) : QString();
  QString phrase;
  if (cell.row == 0)
    phrase = announcementText("%1, header, column %2").arg(text, column);
  else if (!spokenHeader.isEmpty())
    phrase = announcementText("%1, %2, row %3, column %4").arg(text, spokenHeader, row, column);
  else
    phrase = announcementText("%1, row %2, column %3").arg(text, row, column);
  if (!includesTable) return phrase;
  const QString rows = (rowCount == 1 ? announcementText("%1 row") : announcementText("%1 rows")).arg(rowCount);
  const QString columns =
      (columnCount == 1 ? announcementText("%1 column") : announcementText("%1 columns")).arg(columnCount);
  return announcementText("Table, %1, %2.").arg(rows, columns) + u' ' + phrase;
}

}  // namespace nv
