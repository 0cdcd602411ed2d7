#include "App/editorwindow/SideColumnInspector.h"

#include <QVBoxLayout>

#include "App/editorwindow/OwnSideColumn.h"

namespace nv {

SideColumnInspector::SideColumnInspector(EditorSide& side, QWidget* parent) : QWidget(parent), side_(side) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setMinimumWidth(OwnSideColumn::minimumWidth);
  setMaximumWidth(OwnSideColumn::maximumWidth);
  resize(OwnSideColumn::defaultWidth, height());
  setVisible(false);
}

void SideColumnInspector::update(bool available, bool presented) {
  available_ = available;
  presented_ = presented;
  const bool shown = available && presented;
  if (shown && !column_) {
    column_ = new OwnSideColumn(side_, this);
    layout()->addWidget(column_);
  }
  setVisible(shown);
}

}  // namespace nv
