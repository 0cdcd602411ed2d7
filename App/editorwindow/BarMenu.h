// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bar control that pops up a menu just above itself, built afresh from its
// entries at every opening. With a primary action it splits into a button
// running that action and a chevron opening the menu, both under one bar
// item background. Main thread only.
#include <QAbstractButton>
#include <QString>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "App/editorwindow/MenuAnchor.h"

class QLabel;
class QMenu;

namespace nv {

class BarItem;
class CurrentTheme;

struct BarMenuEntry {
  // One item; `key` is its key equivalent (one character, empty for none).
  struct LocalizedItem {
    QString title;
    QString key;
    Qt::KeyboardModifiers modifiers;
    bool checked = false;
    std::function<void()> action;
  };
  struct Divider {};

  std::variant<LocalizedItem, Divider> value;

  static BarMenuEntry localizedItem(QString title, QString key, Qt::KeyboardModifiers modifiers, bool checked,
                                    std::function<void()> action) {
    return {LocalizedItem{std::move(title), std::move(key), modifiers, checked, std::move(action)}};
  }
  static BarMenuEntry divider() { return {Divider{}}; }
};

// One half of a bar menu: a flat button whose face is a child widget inside
// fixed padding, drawn by the bar item behind it.
class BarMenuButton : public QAbstractButton {
 public:
  BarMenuButton(QWidget* face, int minimumFaceWidth, int leading, int trailing, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class BarMenu : public QWidget {
 public:
  using Entries = std::function<std::vector<BarMenuEntry>()>;

  struct Options {
    QString help;
    bool isOn = false;
    std::function<void()> primaryAction;
    std::optional<QString> primaryHelp;
  };

  // Takes `label` as the face of the primary button, or of the only button
  // without a primary action.
  BarMenu(Options options, Entries entries, QWidget* label, CurrentTheme* theme = nullptr, QWidget* parent = nullptr);

  void setOn(bool isOn);
  // Pops the menu up above the menu button and returns when it closes;
  // nothing when the anchor has gone.
  void showMenu();

  BarMenuButton* primaryButton() const { return primary_; }
  BarMenuButton* menuButton() const { return menu_; }
  MenuAnchor::Box& anchorBox() { return anchor_; }
  BarItem* item() const { return item_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeAnchor();

  Options options_;
  Entries entries_;
  MenuAnchor::Box anchor_;
  BarMenuButton* primary_ = nullptr;
  BarMenuButton* menu_ = nullptr;
  QLabel* chevron_ = nullptr;
  BarItem* item_ = nullptr;
};

}  // namespace nv
