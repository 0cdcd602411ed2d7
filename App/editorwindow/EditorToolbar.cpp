// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/EditorToolbar.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

#include "App/chrome/ToolbarBackground.h"
#include "App/editorwindow/EditorWindowState.h"
#include "App/editorwindow/FormatStateModel.h"
#include "App/editorwindow/ImageInsertion.h"
#include "App/editorwindow/SettingsVocabulary.h"
#include "App/editorwindow/SideColumnToggle.h"
#include "MarkdownEngine/commands/MarkdownFormatRequest.h"
#include "Platform/files/StoredValues.h"
#include "Platform/files/UserDefaults.h"

namespace nv {

namespace {

// Makes the editor's toolbar actions once and describes them as toolbar items on request. For
// formatting, a click goes out through send(), while the ticks come back from the format-state
// model through showState(); the two paths meet only in the editor. The styles-bar toggle goes
// round through the stored setting instead: the click writes it, and the change signal updates
// tick and help text. items() copies labels, help texts and enabled flags as they are at the call,
// so a list made earlier does not follow update(), though the actions it points to do.
QString toolbarStylesBarKey() { return settingskeys::stylesBarVisible().key(); }

}  // namespace

EditorToolbar::EditorToolbar(platform::UserDefaults& standard, QObject* parent) : QObject(parent), standard_(standard) {
  stylesBar_ = new QAction(QCoreApplication::translate("EditorToolbar", "Styles Bar"), this);
  stylesBar_->setCheckable(true);
  outline_ = (new SideColumnToggle(standard_, this))->action();
  // The help text follows the setting, whoever changes it.
  const auto followStylesBar = [this] {
    // A setting never stored reads as its declared default, here and in the click handler below,
    // so both agree on what is shown.
    const bool visible =
        platform::storedBool(standard_, toolbarStylesBarKey()).value_or(settingskeys::stylesBarVisible().fallback);
    stylesBar_->setToolTip(visible ? QCoreApplication::translate("EditorToolbar", "Hide Styles Bar")
                                   : QCoreApplication::translate("EditorToolbar", "Show Styles Bar"));
    stylesBar_->setChecked(visible);
  };
  // The signal reports only later changes, so the first state has to be set by hand.
  followStylesBar();
  connect(&standard_, &platform::UserDefaults::changed, this, [followStylesBar](const QString& key) {
    if (key == toolbarStylesBarKey()) followStylesBar();
  });
  // A checkable action has already flipped its own tick when triggered arrives, so the new value
  // is worked out from the stored setting and not from the tick. With true stored, a click writes
  // false, and followStylesBar then shows "Show Styles Bar".
  connect(stylesBar_, &QAction::triggered, this, [this] {
    standard_.set(
        !platform::storedBool(standard_, toolbarStylesBarKey()).value_or(settingskeys::stylesBarVisible().fallback),
        toolbarStylesBarKey());
  });

  // Made without a parent because items() hands it out as a widget for a toolbar to place. Until
  // something adopts it, the destructor here is responsible for it.
  heading_ = new QToolButton;
  heading_->setObjectName(headingIdentifier());
  heading_->setPopupMode(QToolButton::InstantPopup);
  auto* headingMenu = new QMenu(heading_);
  // The rows belong to the menu and the menu to the button, so they may be deleted before this
  // object. A deleted action leaves its group, and showState() then simply finds fewer rows or
  // none.
  headingLevels_ = new QActionGroup(this);
  for (int level = 0; level <= 6; ++level) {
    QAction* row =
        headingMenu->addAction(level == 0 ? QCoreApplication::translate("EditorToolbar", "Body")
                                          : QCoreApplication::translate("EditorToolbar", "Heading %1").arg(level));
    row->setCheckable(true);
    // The level is kept on the row so that showState() can compare it with the reported heading
    // level; 0 stands for body text.
    row->setData(level);
    headingLevels_->addAction(row);
    connect(row, &QAction::triggered, this, [this, level] {
      // Qt has already ticked the clicked row. This puts back the last reported state before the
      // command is sent, so a refused command leaves no false tick behind.
      showState();
      send(MarkdownFormatCommand::heading(level));
    });
  }
  heading_->setMenu(headingMenu);

  using S = MarkdownFormatState;
  // Makes one action and its entry in buttons_. `isOn` names the flag of the format state that
  // drives the tick; null, as for the table, gives a plain button that cannot be checked.
  const auto toggle = [this](const char* id, const QString& title, const char* symbol, bool S::*isOn,
                             MarkdownFormatCommand command) {
    Button button{QString::fromLatin1(id), title, QString::fromLatin1(symbol), new QAction(title, this), isOn};
    button.action->setCheckable(isOn != nullptr);
    button.action->setToolTip(title);
    connect(button.action, &QAction::triggered, this, [this, command] {
      // The shown state comes from the editor's report alone.
      showState();
      send(command);
    });
    buttons_.append(button);
  };
  toggle("format.bold", QCoreApplication::translate("EditorToolbar", "Bold"), "bold", &S::isBold,
         MarkdownFormatCommand::bold());
  toggle("format.italic", QCoreApplication::translate("EditorToolbar", "Italic"), "italic", &S::isItalic,
         MarkdownFormatCommand::italic());
  toggle("format.strikethrough", QCoreApplication::translate("EditorToolbar", "Strikethrough"), "strikethrough",
         &S::isStrikethrough, MarkdownFormatCommand::strikethrough());
  toggle("format.highlight", QCoreApplication::translate("EditorToolbar", "Highlight"), "highlighter", &S::isHighlight,
         MarkdownFormatCommand::highlight());
  toggle("format.inlineCode", QCoreApplication::translate("EditorToolbar", "Inline Code"),
         "chevron.left.forwardslash.chevron.right", &S::isInlineCode, MarkdownFormatCommand::inlineCode());
  toggle("format.link", QCoreApplication::translate("EditorToolbar", "Link"), "link", &S::isLink,
         MarkdownFormatCommand::link(QString()));
  toggle("format.bulletList", QCoreApplication::translate("EditorToolbar", "Bulleted List"), "list.bullet",
         &S::isBulletList, MarkdownFormatCommand::bulletList());
  toggle("format.orderedList", QCoreApplication::translate("EditorToolbar", "Numbered List"), "list.number",
         &S::isOrderedList, MarkdownFormatCommand::orderedList());
  toggle("format.todo", QCoreApplication::translate("EditorToolbar", "To-Do"), "checkmark.square", &S::isTodo,
         MarkdownFormatCommand::todo());
  toggle("format.quote", QCoreApplication::translate("EditorToolbar", "Quote"), "text.quote", &S::isBlockquote,
         MarkdownFormatCommand::blockquote());
  toggle("format.codeBlock", QCoreApplication::translate("EditorToolbar", "Code Block"), "curlybraces", &S::isCodeBlock,
         MarkdownFormatCommand::codeBlock());
  toggle("format.table", QCoreApplication::translate("EditorToolbar", "Table"), "tablecells", nullptr,
         MarkdownFormatCommand::table());
  // The image panel does its own gating.
  Button image{QStringLiteral("format.image"), QCoreApplication::translate("EditorToolbar", "Image"),
               QStringLiteral("photo"), new QAction(QCoreApplication::translate("EditorToolbar", "Image"), this)};
  image.action->setToolTip(image.title);
  connect(image.action, &QAction::triggered, this, [this] {
    // Without a callback editing counts as refused, the same rule as in send(). The document URL
    // is read at the click, so setDocumentURL() needs no rebuilt action.
    const std::function<bool()> canEdit = canEdit_ ? canEdit_ : [] { return false; };
    ImageInsertion::chooseImages(documentURL_, canEdit);
  });
  buttons_.append(image);
  showState();
}

EditorToolbar::~EditorToolbar() {
  // A window that showed the heading menu deletes it with its list.
  if (heading_ && !heading_->parent()) delete heading_.data();
}

void EditorToolbar::setModel(FormatStateModel* model) {
  // Drops the former model first, or its later reports would keep calling showState() beside those
  // of the new one.
  QObject::disconnect(modelWatch_);
  model_ = model;
  if (model) modelWatch_ = connect(model, &platform::ObservableObject::didChange, this, [this] { showState(); });
  showState();
}

void EditorToolbar::showState() {
  const MarkdownFormatState state = model_ ? model_->state() : MarkdownFormatState();
  for (const Button& button : buttons_) {
    // setChecked() does not emit triggered, so bringing the ticks in line sends no command back to
    // the editor.
    if (button.isOn) button.action->setChecked(state.*button.isOn);
  }
  // A reported level of 2 ticks "Heading 2" and clears the others; a level outside 0 to 6 leaves
  // every row clear.
  for (QAction* row : headingLevels_->actions()) row->setChecked(row->data().toInt() == state.headingLevel);
}

void EditorToolbar::send(const MarkdownFormatCommand& command) const {
  // Both conditions are asked at the moment of the click, since focus and document may have
  // changed after the button was last enabled.
  if (!canEdit_ || !canEdit_()) return;
  if (!hasEditableDocument()) return;
  (void)MarkdownFormatRequest::send(command);
}

void EditorToolbar::update(bool enabled, bool stylesBarVisible, bool outlineVisible) {
  stylesBar_->setEnabled(enabled);
  stylesBar_->setChecked(stylesBarVisible);
  outline_->setChecked(outlineVisible);
  // The button may have gone with the window that showed it, unlike the actions, which this object
  // owns.
  if (heading_) heading_->setEnabled(enabled);
  for (const Button& button : buttons_) button.action->setEnabled(enabled);
}

QAction* EditorToolbar::formatAction(const QString& identifier) const {
  // Only entries of buttons_ are found: "format.image" is among them, while "format.heading" gives
  // null because the heading is a widget and not an action.
  for (const Button& button : buttons_) {
    if (button.identifier == identifier) return button.action;
  }
  return nullptr;
}

QList<QAction*> EditorToolbar::headingRows() const { return headingLevels_->actions(); }

QList<platform::ToolbarItem> EditorToolbar::items() const {
  const auto item = [](const QString& identifier, const QString& label, const QString& symbol, const QString& helpText,
                       bool enabled) {
    platform::ToolbarItem made;
    made.identifier = identifier;
    made.column = platform::ToolbarItem::Column::detail;
    made.label = label;
    made.symbolName = symbol;
    made.helpText = helpText;
    made.enabled = enabled;
    return made;
  };
  QList<platform::ToolbarItem> items;
  platform::ToolbarItem stylesBar =
      item(stylesBarIdentifier(), stylesBar_->text(), QStringLiteral("bold.italic.underline"), stylesBar_->toolTip(),
           stylesBar_->isEnabled());
  stylesBar.action = stylesBar_;
  items.append(hideSharedBackground(stylesBar));
  platform::ToolbarItem outline = item(outlineIdentifier(), outline_->text(), SideColumnToggle::symbolName(),
                                       outline_->toolTip(), outline_->isEnabled());
  outline.action = outline_;
  outline.customizable = false;
  items.append(hideSharedBackground(outline));
  // Once the button is deleted the heading item is left out, so the list is one shorter and
  // positions after it shift; look items up by identifier.
  if (heading_) {
    platform::ToolbarItem heading =
        item(headingIdentifier(), QCoreApplication::translate("EditorToolbar", "Heading"), QStringLiteral("h.square"),
             QCoreApplication::translate("EditorToolbar", "Heading"), heading_->isEnabled());
    // The one item that carries a widget in place of an action.
    heading.widget = heading_;
    heading.shownByDefault = false;
    items.append(hideSharedBackground(heading));
  }
  for (const Button& button : buttons_) {
    platform::ToolbarItem shown =
        item(button.identifier, button.title, button.symbol, button.title, button.action->isEnabled());
    shown.action = button.action;
    shown.shownByDefault = false;
    items.append(hideSharedBackground(shown));
  }
  return items;
}

}  // namespace nv
