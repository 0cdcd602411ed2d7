#include "App/editorwindow/EditorToolbar.h"

#include "App/editorwindow/SideColumnToggle.h"
#include "Platform/files/UserDefaults.h"

namespace nv {

EditorToolbar::EditorToolbar(platform::UserDefaults& standard, QObject* parent) : QObject(parent), standard_(standard) {
  stylesBar_ = new QAction(tr("Styles Bar"), this);
  stylesBar_->setToolTip(tr("Show or hide the styles bar"));
  stylesBar_->setCheckable(true);
  // Its tool tip follows the setting.
  outline_ = (new SideColumnToggle(standard_, this))->action();
  connect(stylesBar_, &QAction::triggered, this,
          [this](bool on) { standard_.set(on, QStringLiteral("stylesBarVisible")); });
}

void EditorToolbar::update(bool enabled, bool stylesBarVisible, bool outlineVisible) {
  stylesBar_->setEnabled(enabled);
  outline_->setEnabled(enabled);
  stylesBar_->setChecked(stylesBarVisible);
  outline_->setChecked(outlineVisible);
}

QList<platform::ToolbarItem> EditorToolbar::items() const {
  const auto item = [](const QString& identifier, QAction* action, const QString& symbol) {
    platform::ToolbarItem made;
    made.identifier = identifier;
    made.column = platform::ToolbarItem::Column::detail;
    made.action = action;
    made.label = action->text();
    made.symbolName = symbol;
    made.helpText = action->toolTip();
    made.enabled = action->isEnabled();
    return made;
  };
  return {item(stylesBarIdentifier(), stylesBar_, QStringLiteral("textformat")),
          item(outlineIdentifier(), outline_, QStringLiteral("sidebar.right"))};
}

}  // namespace nv
