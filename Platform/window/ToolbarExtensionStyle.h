// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's style with the toolbar's overflow chevron drawn here.
// The base style reads that icon from image files, and reading the first
// image file loads every image-format plugin, which would be the slowest
// step before the first window shows.
#include <QProxyStyle>

namespace nv::platform {

class ToolbarExtensionStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace nv::platform
