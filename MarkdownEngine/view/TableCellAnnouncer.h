// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Speaks the table cell under the caret of one editor to screen reader
// users: its text, its column's header, its row and column, and the table's
// size on entering a table. Active while a screen reader runs, or always
// when "AnnounceTableCells" of the standard settings was true at creation.
// Main thread only.
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "MarkdownEngine/tables/TableHitMap.h"

namespace nv {
namespace platform {
class ScreenReaderStatus;
class UserDefaults;
}  // namespace platform

class NativeTextView;
struct RenderedTable;

class TableCellAnnouncer : public QObject {
 public:
  // Reads "AnnounceTableCells" of `defaults` once and follows `screenReader`.
  explicit TableCellAnnouncer(platform::UserDefaults& defaults, platform::ScreenReaderStatus& screenReader);
  // With the standard settings and the desktop's screen reader state.
  TableCellAnnouncer();
  ~TableCellAnnouncer() override;

  bool isActive = false;
  // Delivers one announcement; postAnnouncement unless replaced.
  std::function<void(const QString&)> post;
  bool announcesAlways = false;
  QMetaObject::Connection screenReaderObservation;
  bool isScheduled = false;
  struct Spoken {
    qsizetype table = 0;  // index among the document's table tokens
    qsizetype cell = 0;   // index into the hit map's cells
    friend bool operator==(const Spoken&, const Spoken&) = default;
  };
  // None while the caret was last outside a rendered table cell.
  std::optional<Spoken> last;

  // Queues one announcement for the next turn (also while the mouse
  // tracks); several requests in one turn give one, for the final caret.
  void schedule(NativeTextView& view);
  // Speaks the cell at the caret when it is another cell than the last one.
  void announce(NativeTextView& view);
  // Speaks `text` at the speech service's important priority.
  static void postAnnouncement(const QString& text);
  // The index, among the table tokens of the coordinator's current parse,
  // of the token whose range is `table`'s; none while the parse is behind.
  static std::optional<qsizetype> tableIndex(const RenderedTable& table, const NativeTextView& view);
  static QString announcement(const TableHitMap::Cell& cell, const std::optional<QString>& header, qsizetype rowCount,
                              qsizetype columnCount, bool includesTable);
};

}  // namespace nv
