// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list of completions offered while a trigger is typed, drawn like the
// "[[" completion list: a floating panel 280 wide with one row per
// completion (its label, then its trigger), the selected one on the
// selected-row background. A click on a row inserts that completion. The
// list never takes the keyboard focus: the editor keeps the typing and its
// keys. Main thread only.
#include <QList>
#include <optional>

#include "App/chrome/FloatingChrome.h"
#include "MarkdownEngine/coordinator/CompletionOffer.h"

namespace nv {

class AccessibleChoice;

class CompletionOfferList : public FloatingChrome {
 public:
  static constexpr int listWidth = 280;
  static constexpr double shadow = 0.1;

  explicit CompletionOfferList(QWidget* parent = nullptr, CurrentTheme* theme = nullptr);

  // The rows of a new offer, or only their selection when the same
  // completions are offered again; none empties the list.
  void setOffer(const std::optional<CompletionOffer>& offer);
  const std::optional<CompletionOffer>& offer() const { return offer_; }
  const QList<AccessibleChoice*>& rows() const { return rows_; }

 private:
  void fillRows();
  void applyStyle();

  std::optional<CompletionOffer> offer_;
  QList<AccessibleChoice*> rows_;
};

}  // namespace nv
