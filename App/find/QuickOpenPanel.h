// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Open Quickly panel: a search row (the magnifying glass and the field,
// which holds the model's query) over, when there is something to show, a
// divider and either the ranked documents or one message line ("Searching…"
// while the list loads, "No Matching Documents" for a query that finds
// nothing). In the field Down and Up move the selection, Return opens the
// selected document and Escape closes; a click on a row opens it. Each move
// of the selection scrolls its row into view and announces the document.
// A new panel is made each time the palette opens; a long list's rows below
// its first screen are made on the next turns. Main thread only.
#include <QList>

#include "App/chrome/FloatingChrome.h"

class QLabel;
class QLineEdit;
class QScrollArea;

namespace nv {

class QuickOpenModel;
class QuickOpenRow;
class ThemedDivider;

class QuickOpenPanel : public FloatingChrome {
 public:
  static constexpr int panelWidth = 540;
  static constexpr int searchRowHeight = 44;
  static constexpr int listHeightLimit = 330;
  static constexpr double shadow = 0.12;

  // `theme` null: the panel follows the appearance suite's own setting.
  explicit QuickOpenPanel(QuickOpenModel& model, CurrentTheme* theme = nullptr, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  ThemedDivider* divider() const { return divider_; }
  QScrollArea* list() const { return list_; }
  QLabel* message() const { return message_; }
  const QList<QuickOpenRow*>& rows() const { return rows_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void modelChanged(const QString& property);
  void fillRows();
  // Makes rows for up to `most` more matches; the rest follow a turn later.
  void makeRows(qsizetype most);
  void chooseBody();
  void selectionChanged();
  void applyStyle();

  QuickOpenModel& model_;
  QWidget* searchRow_ = nullptr;
  QLineEdit* field_ = nullptr;
  ThemedDivider* divider_ = nullptr;
  QScrollArea* list_ = nullptr;
  QWidget* rowsHost_ = nullptr;
  QLabel* message_ = nullptr;
  QList<QuickOpenRow*> rows_;
  bool moreRowsPending_ = false;
  // More rows than the list shows at once, made in the turn the matches
  // come; the others a batch a turn.
  static constexpr qsizetype rowsAtOnce = 14;
  static constexpr qsizetype rowsPerTurn = 16;
};

}  // namespace nv
