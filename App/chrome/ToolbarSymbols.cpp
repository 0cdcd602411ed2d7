// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/ToolbarSymbols.h"

#include <QApplication>
#include <QPalette>
#include <QPixmap>

#include "Editor/workspaceui/SidebarIcons.h"
#include "MarkdownEngine/styling/SymbolDrawings.h"
#include "Platform/graphics/Picture.h"
#include "Platform/window/SceneWindow.h"

namespace nv::toolbarsymbols {

namespace {

// Points of a toolbar symbol; drawn at twice that for sharp screens.
constexpr qreal toolbarSymbolSide = 16;
// A side of 16 points at this scale makes a picture 32 pixels wide.
constexpr qreal toolbarSymbolScale = 2;

}  // namespace

// The symbol set comes first, so a name in both sets gets its drawing; one that can't be made into
// a picture falls through to the sidebar's icons. The tint is read at the call.
QIcon icon(const QString& name) {
  const QColor tint = QApplication::palette().color(QPalette::ButtonText);
  if (const auto drawing = symboldrawings::svg(name, tint)) {
    if (const auto picture = platform::Picture::fromSvg(*drawing, QSizeF(toolbarSymbolSide, toolbarSymbolSide))) {
      QPixmap pixmap = QPixmap::fromImage(picture->toImage(toolbarSymbolScale));
      // Marks the pixels as two per point; without it Qt would take the pixmap as 32 points wide.
      pixmap.setDevicePixelRatio(toolbarSymbolScale);
      return QIcon(pixmap);
    }
  }
  const QPixmap sidebar = sidebaricons::icon(name, tint, toolbarSymbolScale);
  return sidebar.isNull() ? QIcon() : QIcon(sidebar);
}

void install() { platform::SceneWindow::setSymbolProvider(icon); }

}  // namespace nv::toolbarsymbols
