// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pop-up menu of the settings pages: a SettingsButton showing the title of
// the selected option and an up-and-down chevron. A press opens a menu of
// every option in order, the selected one checked, placed so that it lies
// over the button; choosing an option writes its value, even the one
// already selected. The selection is read when drawn and on refresh().
// Screen readers get the title as the button's value. Main thread only.
#include <QList>
#include <QString>

#include "App/editorwindow/MenuAnchor.h"
#include "App/settings/SettingsButton.h"
#include "Platform/runtime/Binding.h"

class QMenu;

namespace nv {

class SettingsMenu : public SettingsButton {
  Q_OBJECT

 public:
  struct Option {
    QString value;
    QString title;  // already translated
  };

  SettingsMenu(QList<Option> options, Binding<QString> selection, QWidget* parent = nullptr);

  const QList<Option>& options() const { return options_; }
  // Takes another list of options (a menu whose options follow the machine
  // or the stored value); a menu that is open keeps the ones it showed.
  void setOptions(QList<Option> options);
  // The title of the first option equal to the selection; empty when none is.
  QString title() const;
  MenuAnchor::Box& anchorBox() { return anchor_; }

  // Opens the menu and returns when it closes; nothing when the anchor is gone.
  void popUp();

 signals:
  // The menu is about to run (for tests and screen readers).
  void menuAboutToShow(QMenu* menu);

 protected:
  QSizeF labelSize() const override;
  void paintLabel(QPainter& painter, const QRectF& rect) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<Option> options_;
  Binding<QString> selection_;
  MenuAnchor::Box anchor_;
  MenuAnchor* anchorView_;
};

}  // namespace nv
