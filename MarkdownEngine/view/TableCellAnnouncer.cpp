// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/TableCellAnnouncer.h"

#include <QPointer>
#include <algorithm>

#include "MarkdownEngine/tables/TableCellAnnouncement.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "Platform/accessibility/ScreenReaderStatus.h"
#include "Platform/accessibility/SpokenAnnouncement.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/Scheduler.h"

namespace nv {

// Turns the caret's position into spoken cell announcements. A request waits for the scheduler's
// next turn, where the caret is mapped to a rendered table, a spot in its map and a cell; the
// result is compared with the last one, so moves within a cell stay silent. The constructor reads
// the setting once and then follows the screen reader's state, and delivery goes through a
// replaceable function.
TableCellAnnouncer::TableCellAnnouncer(platform::UserDefaults& defaults, platform::ScreenReaderStatus& screenReader)
    : post(&TableCellAnnouncer::postAnnouncement) {
  announcesAlways = defaults.boolValue(QStringLiteral("AnnounceTableCells"));
  isActive = announcesAlways || screenReader.isEnabled();
  // The state is taken on the next turn, and only while this announcer lives.
  screenReaderObservation = connect(&screenReader, &platform::ScreenReaderStatus::enabledChanged, this,
                                    [self = QPointer<TableCellAnnouncer>(this)](bool enabled) {
                                      platform::Scheduler::mainAsync([self, enabled] {
                                        if (self) self->isActive = enabled || self->announcesAlways;
                                      });
                                    });
}

TableCellAnnouncer::TableCellAnnouncer()
    : TableCellAnnouncer(platform::UserDefaults::standard(), platform::ScreenReaderStatus::shared()) {}

TableCellAnnouncer::~TableCellAnnouncer() { disconnect(screenReaderObservation); }

void TableCellAnnouncer::schedule(NativeTextView& view) {
  if (!isActive || isScheduled) return;
  isScheduled = true;
  platform::Scheduler::instance().performNextTurn(
      platform::RunMode::common, [self = QPointer<TableCellAnnouncer>(this), target = QPointer<NativeTextView>(&view)] {
        if (!self) return;
        // Cleared before announcing, so a request made meanwhile queues a turn of its own.
        self->isScheduled = false;
        // The screen reader may have stopped, or the view gone, since the request was made.
        if (self->isActive && target) self->announce(*target);
      });
}

void TableCellAnnouncer::announce(NativeTextView& view) {
  const platform::Range selection = view.selectedRange();
  // The last cell is kept here, so returning to it straight after a selection or a composition
  // stays silent.
  if (view.hasMarkedText() || !selection.isEmpty()) return;
  const qsizetype caret = selection.location;
  const std::optional<RenderedTable> table = view.renderedTableAt(caret);
  const std::optional<qsizetype> spot = table ? table->map->spotIndex(caret - table->origin) : std::nullopt;
  const std::optional<qsizetype> index = spot ? tableIndex(*table, view) : std::nullopt;
  if (!index) {
    // Forgetting the cell makes the next one speak again, table size included.
    last.reset();
    return;
  }
  const TableHitMap& map = *table->map;
  const qsizetype cellIndex = map.spots().at(*spot).cell;
  bool includesTable = true;
  if (last) {
    includesTable = last->table != *index;
    if (!includesTable && last->cell == cellIndex) return;
  }
  last = Spoken{*index, cellIndex};
  const QList<TableHitMap::Cell>& cells = map.cells();
  if (cellIndex < 0 || cellIndex >= cells.size()) return;
  const TableHitMap::Cell& cell = cells.at(cellIndex);
  std::optional<QString> header;
  // The first row's cells open the list, so the column number is also the index of its header.
  // Cells of row 0 are headers themselves and get none.
  if (cell.row != 0 && cell.column < cells.size()) header = cells.at(cell.column).text;
  const qsizetype columnCount = map.columnCount();
  // Twelve cells in three columns make 4 rows, the header row included; the max avoids dividing by
  // zero.
  const qsizetype rowCount = cells.size() / std::max<qsizetype>(columnCount, 1);
  if (post) post(announcement(cell, header, rowCount, columnCount, includesTable));
}

void TableCellAnnouncer::postAnnouncement(const QString& text) { platform::speakAnnouncement(text); }

// The position among the tokens names a table: text typed before it shifts its range but not, by
// itself, this position. The range must match exactly, and a delegate that is no coordinator or
// has no tokens gives none.
std::optional<qsizetype> TableCellAnnouncer::tableIndex(const RenderedTable& table, const NativeTextView& view) {
  const auto* coordinator = dynamic_cast<const NativeTextViewCoordinating*>(view.delegate());
  const QList<MarkdownToken>* tokens = coordinator ? coordinator->currentTableTokens() : nullptr;
  if (!tokens) return std::nullopt;
  for (qsizetype i = 0; i < tokens->size(); ++i) {
    if (tokens->at(i).range == table.range) return i;
  }
  return std::nullopt;
}

QString TableCellAnnouncer::announcement(const TableHitMap::Cell& cell, const std::optional<QString>& header,
                                         qsizetype rowCount, qsizetype columnCount, bool includesTable) {
  return tableCellAnnouncement(cell, header, rowCount, columnCount, includesTable);
}

}  // namespace nv
