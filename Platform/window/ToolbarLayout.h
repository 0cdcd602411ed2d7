// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's arrangement of one named toolbar ("document", "main"): the
// ordered identifiers of the items it shows, with marker identifiers for the
// split-view boundary, the tracking separator and flexible space. Kept in
// the defaults store under "toolbarLayout." + the toolbar's name; until the
// user arranges it, the toolbar shows its default items. Every window whose
// toolbar has that name shares one layout and follows its changes. Main
// thread only.
#include <QObject>
#include <QStringList>

namespace nv::platform {

class UserDefaults;

class ToolbarLayout : public QObject {
  Q_OBJECT

 public:
  // The one layout of the toolbars named `identifier` kept in `store`; it
  // lives as long as the store.
  static ToolbarLayout& shared(const QString& identifier, UserDefaults& store);

  // The marker between the sidebar column's items and the detail column's.
  static QString splitViewSeparator() { return QStringLiteral("norvel.toolbar.splitViewSeparator"); }
  static QString trackingSeparator() { return QStringLiteral("norvel.toolbar.trackingSeparator"); }
  static QString flexibleSpace() { return QStringLiteral("norvel.toolbar.flexibleSpace"); }
  // The split-view marker, and any identifier that begins with it.
  static bool isSplitViewSeparator(const QString& identifier);
  static bool isMarker(const QString& identifier);

  const QString& identifier() const { return identifier_; }
  // The stored arrangement, else the defaults.
  QStringList items() const;
  bool isCustomized() const;
  // What the toolbar shows before any arrangement; empty until a window
  // declares them. Declaring tells no one: the declaring window is
  // rebuilding, and windows of one name declare the same items.
  const QStringList& defaultItems() const { return defaults_; }
  void setDefaultItems(const QStringList& ids);

  // Each insertion is announced by willAddItem before it happens.
  void insertItem(const QString& id, qsizetype index);
  void removeItem(qsizetype index);
  // Stores a whole arrangement; items not shown before are announced.
  void setItems(const QStringList& ids);
  // Forgets the arrangement: the defaults show again.
  void restoreDefaults();

 signals:
  void willAddItem(const QString& identifier, qsizetype index);
  void changed();

 private:
  ToolbarLayout(QString identifier, UserDefaults& store);
  QString key() const;
  void store(const QStringList& ids);

  QString identifier_;
  UserDefaults& store_;
  QStringList defaults_;
};

}  // namespace nv::platform
