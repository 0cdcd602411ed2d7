// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the sections of a document window's toolbar in order: the styles-bar
// toggle and the formatting items stay in the content section (after the
// split-view boundary, before the tracking separator), the side-column
// toggle follows a tracking separator and a flexible space, and the kept
// default items that went missing come back. The widget is invisible and
// lets every click through; once in a window it repairs that window's
// toolbar layout on the next main turn after it joins and after every item
// the layout is about to add. Main thread only.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace nv {

namespace platform {
class ToolbarLayout;
}

class ToolbarSectionKeeper : public QWidget {
 public:
  explicit ToolbarSectionKeeper(QWidget* parent = nullptr);

  // The kept default items: "sidebar", "documentBack", "documentForward", "newItem", "sideColumn".
  static const QStringList& keptItemIdentifiers();
  // One repair pass over the identifiers, after the restore step with
  // `defaults` (none: the layout has no defaults to restore from).
  static QStringList fixSections(QStringList ids, const std::optional<QStringList>& defaults);
  // Puts back each kept item of `defaults` that `ids` lacks, after the
  // nearest preceding default that is present, with a flexible space in
  // front where the defaults have one.
  static QStringList restoreDefaultItems(QStringList ids, const std::optional<QStringList>& defaults);

  bool isFixing() const { return isFixing_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void observe(platform::ToolbarLayout* layout);
  void schedulePass();
  void runPass();

  bool isFixing_ = false;
  QPointer<QWidget> observedWindow_;
  QMetaObject::Connection windowWatch_;
  QMetaObject::Connection layoutWatch_;
};

}  // namespace nv
