// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One document of the Open Quickly list: the document symbol, its name with
// the letters the query hit in bold, and below it, when the document lies in
// another folder, that folder cut at its head. The whole row is one click
// target and one accessible button named by the name and the folder. Main
// thread only.
//
// A row is given another document in place when the list changes, so that
// a letter typed into the palette costs no new widgets.
#include <QList>
#include <QString>

#include "App/chrome/AccessibleChoice.h"
#include "Editor/workspace/QuickOpenRanking.h"

class QLabel;

namespace nv {

namespace platform {
class ElidedLabel;
}

class QuickOpenRow : public AccessibleChoice {
 public:
  static constexpr qreal titlePoints = 13;
  static constexpr qreal folderPoints = 11;

  QuickOpenRow(const QuickOpenRanking::Match& match, std::function<void()> choose, QWidget* parent = nullptr);

  const QuickOpenRanking::Match& match() const { return match_; }
  // Shows `match` from now on; what did not change is not laid out again.
  void setMatch(const QuickOpenRanking::Match& match);
  QLabel* title() const { return title_; }
  // Null when the document has no folder line.
  QLabel* folderLine() const;

  // `name` as rich text: each user-perceived character whose position is
  // among `hits` in bold, white space kept.
  static QString titleMarkup(const QString& name, const QList<qint64>& hits);

 protected:
  void applyStyle() override;

 private:
  QuickOpenRanking::Match match_;
  QLabel* symbol_ = nullptr;
  QLabel* title_ = nullptr;
  platform::ElidedLabel* folder_ = nullptr;
};

}  // namespace nv
