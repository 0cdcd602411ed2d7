// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/StylesBar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QTransform>

#include "App/chrome/BarColor.h"
#include "App/chrome/BarItem.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/chrome/ThemedDivider.h"
#include "App/editorwindow/EditorWindowState.h"
#include "App/editorwindow/FormatStateModel.h"
#include "App/editorwindow/ImageInsertion.h"
#include "App/editorwindow/SettingsVocabulary.h"
#include "MarkdownEngine/commands/MarkdownFormatCommand.h"
#include "MarkdownEngine/commands/MarkdownFormatRequest.h"
#include "MarkdownEngine/syntax/theme/MarkdownCallout.h"
#include "MarkdownEngine/syntax/theme/MarkdownHighlightColor.h"

namespace nv {

namespace {

// Measures in points.
constexpr int barSpacing = 2;
constexpr int barPaddingX = 8;
constexpr int barPaddingY = 4;
constexpr double barShadow = 0.06;
constexpr qreal barFontPoints = 14;
constexpr int buttonWidth = 30;
constexpr int buttonHeight = 26;
constexpr int symbolPoints = 16;
constexpr int faceSpacing = 3;
constexpr qreal headingPoints = 15;
constexpr int chevronPoints = 8;
constexpr int dividerHeight = 18;
constexpr int dividerPadding = 6;
constexpr int moreWidth = 18;

// Translates a title that is only known at run time. The translation tools cannot find such a
// string by themselves, so callers mark the literal with QT_TRANSLATE_NOOP.
QString barTr(const char* text) { return QCoreApplication::translate("StylesBar", text); }

// Mouse events pass through the label to the control that carries it; otherwise the face would
// swallow the clicks meant for its menu.
QLabel* symbolLabel(QWidget* parent = nullptr) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

// A face of a symbol and the chevron beside it, 3 apart.
QWidget* menuFace(QLabel* first, QLabel* chevron) {
  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(faceSpacing);
  row->addWidget(first, 0, Qt::AlignVCenter);
  row->addWidget(chevron, 0, Qt::AlignVCenter);
  return face;
}

// The colour is drawn into the pixmap, so each change of tint needs a new one.
QPixmap chevron(const QColor& colour, qreal ratio) {
  return symbolPixmap(u"chevron.down", colour, chevronPoints, ratio);
}

}  // namespace

// Adds the controls from left to right, so the order of the calls is the order on screen; the
// numbers in the comments below count the dividers too. Each menu face has a tint function that is
// connected to foregroundChanged and also called once by hand, because the signal tells only of
// later changes.
StylesBar::StylesBar(std::function<bool()> canEdit, FormatStateModel& model, std::optional<QString> documentURL,
                     MenuAnchor::Box& region, platform::UserDefaults& defaults, CurrentTheme* theme, QWidget* parent)
    : FloatingChrome(ChromeSize::bar, barShadow, theme, parent),
      canEdit_(std::move(canEdit)),
      model_(model),
      documentURL_(std::move(documentURL)),
      defaults_(&defaults) {
  setObjectName(QStringLiteral("stylesBar"));
  // Neither the bar nor its plain buttons take the keyboard focus, so a click leaves it in the
  // text being formatted.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  QFont barFont = font();
  barFont.setPointSizeF(barFontPoints);
  setFont(barFont);
  QPalette secondary = palette();
  secondary.setColor(QPalette::WindowText, barColor(style().secondaryText, this));
  setPalette(secondary);
  anchor_ = new MenuAnchor(region, this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(barPaddingX, barPaddingY, barPaddingX, barPaddingY);
  row->setSpacing(barSpacing);
  shown_ = model_.state();

  // 1: the heading menu.
  headingLabel_ = symbolLabel();
  QFont headingFont = font();
  headingFont.setPointSizeF(headingPoints);
  headingFont.setWeight(QFont::DemiBold);
  headingLabel_->setFont(headingFont);
  QLabel* headingChevron = symbolLabel();
  BarMenu* heading = addMenu(Menu::heading, {QCoreApplication::translate("StylesBar", "Heading"), false, {}, {}},
                             menuFace(headingLabel_, headingChevron));
  // The heading face is text and takes its colour from the palette, while its chevron is a pixmap
  // and has to be drawn again.
  const auto tintHeading = [this, headingChevron](const QColor& colour) {
    QPalette text = headingLabel_->palette();
    text.setColor(QPalette::WindowText, colour);
    headingLabel_->setPalette(text);
    headingChevron->setPixmap(chevron(colour, devicePixelRatioF()));
  };
  connect(heading->item(), &BarItem::foregroundChanged, this, tintHeading);
  tintHeading(heading->item()->foregroundColor());

  // 2, 3: To-Do and the list menu.
  addButton(QStringLiteral("checkmark.square"), QCoreApplication::translate("StylesBar", "To-Do"),
            &MarkdownFormatState::isTodo, [this] { send(MarkdownFormatCommand::todo()); });
  listFace_ = symbolLabel();
  QLabel* listChevron = symbolLabel();
  BarMenu* list = addMenu(Menu::list, {QCoreApplication::translate("StylesBar", "List"), false, {}, {}},
                          menuFace(listFace_, listChevron));
  // Reads listSymbol_ when it runs and not when it is connected, so a change of tint draws the
  // symbol shown at that time.
  const auto tintList = [this, list, listChevron](const QColor& colour) {
    listFace_->setPixmap(symbolPixmap(listSymbol_, colour, symbolPoints, devicePixelRatioF()));
    listChevron->setPixmap(chevron(colour, devicePixelRatioF()));
    // Announces a possibly changed size, so that the layout request reaches event() and the bar
    // can fit itself again.
    list->updateGeometry();
  };
  connect(list->item(), &BarItem::foregroundChanged, this, tintList);
  tintList(list->item()->foregroundColor());
  addDivider();

  // 5–7: Bold, Italic and Highlight with its colours.
  addButton(QStringLiteral("bold"), QCoreApplication::translate("StylesBar", "Bold"), &MarkdownFormatState::isBold,
            [this] { send(MarkdownFormatCommand::bold()); });
  addButton(QStringLiteral("italic"), QCoreApplication::translate("StylesBar", "Italic"),
            &MarkdownFormatState::isItalic, [this] { send(MarkdownFormatCommand::italic()); });
  QLabel* highlighter = symbolLabel();
  // The one menu whose options carry an action: the highlighter toggles the highlight through it,
  // and the entries choose the colour.
  BarMenu* highlight = addMenu(
      Menu::highlight,
      {QCoreApplication::translate("StylesBar", "Highlight Color"), false,
       [this] { send(MarkdownFormatCommand::highlight()); }, QCoreApplication::translate("StylesBar", "Highlight")},
      highlighter);
  const auto tintHighlighter = [this, highlighter](const QColor& colour) {
    highlighter->setPixmap(symbolPixmap(u"highlighter", colour, symbolPoints, devicePixelRatioF()));
  };
  connect(highlight->item(), &BarItem::foregroundChanged, this, tintHighlighter);
  tintHighlighter(highlight->item()->foregroundColor());
  addDivider();

  // 9–11: Link, Table and Image.
  addButton(QStringLiteral("link"), QCoreApplication::translate("StylesBar", "Link"), &MarkdownFormatState::isLink,
            [this] { send(MarkdownFormatCommand::link(QString())); });
  // No flag in the format state stands for a table, so the null member pointer leaves this button
  // never lit.
  addButton(QStringLiteral("tablecells"), QCoreApplication::translate("StylesBar", "Table"), nullptr,
            [this] { send(MarkdownFormatCommand::table()); });
  // The chooser asks its own questions.
  addButton(QStringLiteral("photo"), QCoreApplication::translate("StylesBar", "Image"), nullptr, [this] {
    // Gets canEdit_ itself and not its present answer, so the question can be asked again after
    // the user has chosen.
    ImageInsertion::chooseImages(documentURL_, canEdit_, defaults_ ? *defaults_ : platform::UserDefaults::standard());
  });
  addDivider();

  // 13: the more menu, its dots standing upright.
  QLabel* dots = symbolLabel();
  dots->setFixedWidth(moreWidth);
  BarMenu* more = addMenu(Menu::more, {QCoreApplication::translate("StylesBar", "More"), false, {}, {}}, dots);
  const auto tintDots = [this, dots](const QColor& colour) {
    dots->setPixmap(symbolPixmap(u"ellipsis", colour, symbolPoints, devicePixelRatioF())
                        .transformed(QTransform().rotate(90), Qt::SmoothTransformation));
  };
  connect(more->item(), &BarItem::foregroundChanged, this, tintDots);
  tintDots(more->item()->foregroundColor());

  // The signal carries no state. The current one is fetched here, and draw() drops it when it
  // equals what is shown.
  connect(&model_, &platform::ObservableObject::didChange, this, [this] { draw(model_.state()); });
  // Calls showState() directly, as draw() would return at once: shown_ already holds this state
  // though no control shows it yet. The heading, list and highlight menus must exist by now.
  showState(shown_);
  adjustSize();
}

// `isOn` names the field of the format state that lights the button, or is null for a button
// without one. The help text is the tool tip, the accessible name and the key by which button()
// finds it again.
QAbstractButton* StylesBar::addButton(const QString& symbol, const QString& help, bool MarkdownFormatState::*isOn,
                                      std::function<void()> action) {
  auto* button = new QToolButton(this);
  button->setFixedSize(buttonWidth, buttonHeight);
  button->setToolTip(help);
  button->setAccessibleName(help);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRaise(true);
  button->setIconSize(QSize(symbolPoints, symbolPoints));
  button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
  auto* item = new BarItem(button, false, theme());
  const auto tint = [button, symbol](const QColor& colour) {
    button->setIcon(symbolIcon(symbol, colour, symbolPoints));
  };
  // The button is the connection's context, so the tint ends with it. The symbol's name is
  // captured by copy, as the parameter is gone after the return.
  connect(item, &BarItem::foregroundChanged, button, tint);
  tint(item->foregroundColor());
  connect(button, &QAbstractButton::clicked, this, std::move(action));
  // The cast relies on the constructor having installed the row layout before it adds the first
  // control.
  static_cast<QHBoxLayout*>(layout())->addWidget(button, 0, Qt::AlignVCenter);
  buttons_.append({button, isOn});
  return button;
}

// The holder gives the line its 6 points of room on either side, beyond the row's own spacing of
// 2.
void StylesBar::addDivider() {
  auto* holder = new QWidget(this);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(dividerPadding, 0, dividerPadding, 0);
  auto* divider = new ThemedDivider(true, theme(), holder);
  divider->setFixedHeight(dividerHeight);
  row->addWidget(divider);
  static_cast<QHBoxLayout*>(layout())->addWidget(holder, 0, Qt::AlignVCenter);
}

// The entries are not built here: the callback makes them when the menu asks, so their check marks
// follow shown_ at that time and not at construction.
BarMenu* StylesBar::addMenu(Menu which, BarMenu::Options options, QWidget* label) {
  auto* barMenu = new BarMenu(
      std::move(options), [this, which] { return entries(which); }, label, theme(), this);
  static_cast<QHBoxLayout*>(layout())->addWidget(barMenu, 0, Qt::AlignVCenter);
  menus_.append({which, barMenu});
  return barMenu;
}

// Compares with the tool tip as displayed, so `help` has to be in the current language. Plain
// buttons are searched first, then the menus that have a primary button; null when nothing
// matches.
QAbstractButton* StylesBar::button(const QString& help) const {
  for (const PlainButton& plain : buttons_)
    if (plain.button->toolTip() == help) return plain.button;
  for (const auto& [which, barMenu] : menus_)
    if (barMenu->primaryButton() && barMenu->primaryButton()->toolTip() == help) return barMenu->primaryButton();
  return nullptr;
}

// Null for a kind that was not added. showState() uses the result unchecked, so the menus it asks
// for must stay in the bar.
BarMenu* StylesBar::menu(Menu which) const {
  for (const auto& [kind, barMenu] : menus_)
    if (kind == which) return barMenu;
  return nullptr;
}

bool StylesBar::event(QEvent* event) {
  // The base class handles the event first; the size is compared afterwards, and an unchanged hint
  // causes no resize.
  const bool handled = FloatingChrome::event(event);
  // The bar is no layout's child: when a control's face grows or shrinks
  // ("H" to "H1") it takes its new size itself, which the pane then centres,
  // instead of squeezing the controls into the old one.
  if (event->type() == QEvent::LayoutRequest && size() != sizeHint()) adjustSize();
  return handled;
}

QString StylesBar::headingText() const { return headingLabel_->text(); }

// Counts and draws real changes only. The first drawing in the constructor bypasses this function
// and is not counted.
void StylesBar::draw(const MarkdownFormatState& state) {
  if (state == shown_) return;
  ++drawCount_;
  showState(state);
}

// Level 0 shows a plain "H", unlit, and level 2 shows "H2", lit. A new text may change the label's
// width, which comes back to event() as a layout request.
void StylesBar::showState(const MarkdownFormatState& state) {
  shown_ = state;
  headingLabel_->setText(state.headingLevel < 1
                             ? QStringLiteral("H")
                             : QCoreApplication::translate("StylesBar", "H%1").arg(state.headingLevel));
  menu(Menu::heading)->setOn(state.headingLevel > 0);
  // Only an ordered list gets the numbered symbol; a bullet list, a quote and plain text share the
  // bullet one.
  const QString list = state.isOrderedList ? QStringLiteral("list.number") : QStringLiteral("list.bullet");
  BarMenu* lists = menu(Menu::list);
  lists->setOn(state.isBulletList || state.isOrderedList || state.isBlockquote);
  // Comes after setOn(), so the colour read here already fits the new state. A tint run by setOn()
  // still draws the old symbol, which is replaced here when the kind of list changed.
  if (list != listSymbol_) {
    listSymbol_ = list;
    listFace_->setPixmap(
        symbolPixmap(listSymbol_, lists->item()->foregroundColor(), symbolPoints, devicePixelRatioF()));
  }
  menu(Menu::highlight)->setOn(state.isHighlight);
  // A null flag is tested before it is applied to the state; reading through a null member pointer
  // would be undefined.
  for (const PlainButton& plain : std::as_const(buttons_))
    BarItem::of(plain.button)->setOn(plain.isOn && state.*(plain.isOn));
}

// Asks at the moment of the click, so an entry chosen from a menu that was opened earlier does
// nothing once editing has ended. An empty canEdit_ counts as no. The command names no target,
// hence the second question about the front window's document.
void StylesBar::send(const MarkdownFormatCommand& command) const {
  if (!canEdit_ || !canEdit_()) return;
  if (!hasEditableDocument()) return;
  MarkdownFormatRequest::send(command);
}

// Only writes the setting; the widget does not hide itself here, which is left to whoever follows
// that key.
void StylesBar::hideBar() {
  if (!canEdit_ || !canEdit_() || !defaults_) return;
  defaults_->set(false, settingskeys::stylesBarVisible().key());
}

// Reached through the callback that addMenu() gives each menu. The empty list after the switch
// serves a value outside the four cases and gives the function a return on every path.
std::vector<BarMenuEntry> StylesBar::entries(Menu which) const {
  switch (which) {
    case Menu::heading:
      return headingEntries();
    case Menu::list:
      return listEntries();
    case Menu::highlight:
      return highlightEntries();
    case Menu::more:
      return moreEntries();
  }
  return {};
}

// Body is heading level 0, ticked when the text is no heading. At level 2 only "Heading 2" is
// ticked. Body has an empty key, so its modifier stands for no shortcut.
std::vector<BarMenuEntry> StylesBar::headingEntries() const {
  const int level = shown_.headingLevel;
  std::vector<BarMenuEntry> entries{
      BarMenuEntry::localizedItem(QCoreApplication::translate("StylesBar", "Body"), {}, Qt::ControlModifier, level == 0,
                                  [this] { send(MarkdownFormatCommand::heading(0)); }),
      BarMenuEntry::divider()};
  for (int n = 1; n <= 6; ++n) {
    // The action runs long after the loop, so it captures n by value; the key is the same digit, 3
    // for "Heading 3". Qt's ControlModifier is the Command key on macOS.
    entries.push_back(BarMenuEntry::localizedItem(QCoreApplication::translate("StylesBar", "Heading %1").arg(n),
                                                  QString::number(n), Qt::ControlModifier, level == n,
                                                  [this, n] { send(MarkdownFormatCommand::heading(n)); }));
  }
  return entries;
}

// The three kinds of list share the key "l" and differ by modifier alone, so a change to one must
// not collide with the others.
std::vector<BarMenuEntry> StylesBar::listEntries() const {
  const auto item = [this](const char* title, const char* key, Qt::KeyboardModifiers modifiers, bool checked,
                           MarkdownFormatCommand command) {
    // The command is copied into the action, since the parameter is gone by the time the entry is
    // chosen.
    return BarMenuEntry::localizedItem(barTr(title), QString::fromLatin1(key), modifiers, checked,
                                       [this, command] { send(command); });
  };
  return {item(QT_TRANSLATE_NOOP("StylesBar", "Bulleted List"), "l", Qt::ControlModifier, shown_.isBulletList,
               MarkdownFormatCommand::bulletList()),
          item(QT_TRANSLATE_NOOP("StylesBar", "Numbered List"), "l", Qt::ControlModifier | Qt::ShiftModifier,
               shown_.isOrderedList, MarkdownFormatCommand::orderedList()),
          item(QT_TRANSLATE_NOOP("StylesBar", "To-Do"), "l", Qt::ControlModifier | Qt::AltModifier, shown_.isTodo,
               MarkdownFormatCommand::todo()),
          BarMenuEntry::divider(),
          item(QT_TRANSLATE_NOOP("StylesBar", "Quote"), "t", Qt::ControlModifier | Qt::ShiftModifier,
               shown_.isBlockquote, MarkdownFormatCommand::blockquote())};
}

// One entry at most is ticked. A highlight without a colour ticks the default, as an empty
// optional equals no colour; a coloured one ticks its own entry; without a highlight, none is
// ticked.
std::vector<BarMenuEntry> StylesBar::highlightEntries() const {
  std::vector<BarMenuEntry> entries{
      BarMenuEntry::localizedItem(QCoreApplication::translate("StylesBar", "Default Highlight"), {},
                                  Qt::ControlModifier, shown_.isHighlight && !shown_.highlightColor,
                                  [this] { send(MarkdownFormatCommand::setHighlightColor(std::nullopt)); }),
      BarMenuEntry::divider()};
  // The entries follow the order of allCases(), so a colour added there appears here without a
  // change.
  for (MarkdownHighlightColor colour : highlightcolor::allCases()) {
    entries.push_back(BarMenuEntry::localizedItem(
        highlightcolor::title(colour), {}, Qt::ControlModifier, shown_.isHighlight && shown_.highlightColor == colour,
        [this, colour] { send(MarkdownFormatCommand::setHighlightColor(colour)); }));
  }
  return entries;
}

// Entries that pass false insert something or have no flag in the format state, so they are never
// ticked. An empty key leaves an entry without a shortcut. Hiding the bar is no format command,
// which is why the last entry is built without the helper.
std::vector<BarMenuEntry> StylesBar::moreEntries() const {
  const auto item = [this](const char* title, const char* key, Qt::KeyboardModifiers modifiers, bool checked,
                           MarkdownFormatCommand command) {
    return BarMenuEntry::localizedItem(barTr(title), QString::fromLatin1(key), modifiers, checked,
                                       [this, command] { send(command); });
  };
  const Qt::KeyboardModifiers commandShift = Qt::ControlModifier | Qt::ShiftModifier;
  const Qt::KeyboardModifiers commandOption = Qt::ControlModifier | Qt::AltModifier;
  return {item(QT_TRANSLATE_NOOP("StylesBar", "Strikethrough"), "u", commandShift, shown_.isStrikethrough,
               MarkdownFormatCommand::strikethrough()),
          item(QT_TRANSLATE_NOOP("StylesBar", "Inline Code"), "k", commandShift, shown_.isInlineCode,
               MarkdownFormatCommand::inlineCode()),
          item(QT_TRANSLATE_NOOP("StylesBar", "Code Block"), "b", commandOption, shown_.isCodeBlock,
               MarkdownFormatCommand::codeBlock()),
          item(QT_TRANSLATE_NOOP("StylesBar", "Inline Math"), "", Qt::ControlModifier, false,
               MarkdownFormatCommand::inlineMath()),
          item(QT_TRANSLATE_NOOP("StylesBar", "Math Block"), "", Qt::ControlModifier, false,
               MarkdownFormatCommand::mathBlock()),
          item(QT_TRANSLATE_NOOP("StylesBar", "Divider"), "s", commandOption, false,
               MarkdownFormatCommand::horizontalRule()),
          BarMenuEntry::divider(),
          item(QT_TRANSLATE_NOOP("StylesBar", "Note Callout"), "", Qt::ControlModifier, false,
               MarkdownFormatCommand::callout(MarkdownCallout::note)),
          item(QT_TRANSLATE_NOOP("StylesBar", "Tip Callout"), "", Qt::ControlModifier, false,
               MarkdownFormatCommand::callout(MarkdownCallout::tip)),
          item(QT_TRANSLATE_NOOP("StylesBar", "Warning Callout"), "", Qt::ControlModifier, false,
               MarkdownFormatCommand::callout(MarkdownCallout::warning)),
          BarMenuEntry::divider(),
          BarMenuEntry::localizedItem(QCoreApplication::translate("StylesBar", "Hide Styles Bar"), QStringLiteral("y"),
                                      commandShift, false, [this] { const_cast<StylesBar*>(this)->hideBar(); })};
}

void StylesBar::resizeEvent(QResizeEvent* event) {
  FloatingChrome::resizeEvent(event);
  // The anchor is in no layout, so it is fitted to the bar by hand at each resize. It is then
  // lowered beneath the controls, where it cannot cover them.
  anchor_->setGeometry(rect());
  anchor_->lower();
}

}  // namespace nv
