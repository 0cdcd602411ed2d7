// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plugin's table as a widget at its ideal size, drawn in the given text
// and line colours. Main thread only.
#include <QWidget>
#include <optional>

#include "App/pluginpanels/PluginTable.h"

namespace nv {

class PluginTableView : public QWidget {
  Q_OBJECT

 public:
  PluginTableView(QStringList columns, std::vector<QStringList> rows, QWidget* parent = nullptr);

  const PluginTable& table() const { return table_; }
  void setColors(const QColor& ink, const QColor& line);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PluginTable table_;
  QColor ink_;
};

}  // namespace nv
