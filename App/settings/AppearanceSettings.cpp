// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/AppearanceSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/SettingsVocabulary.h"
#include "App/look/AppearanceSuite.h"
#include "App/look/ThemeStore.h"
#include "App/look/TypographyKeys.h"
#include "App/settings/SettingsButton.h"
#include "App/settings/SettingsGroup.h"
#include "App/settings/SettingsLook.h"
#include "App/settings/SettingsMenu.h"
#include "App/settings/SettingsRow.h"
#include "App/settings/SettingsSlider.h"
#include "App/settings/ThemeGrid.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/graphics/FontFamilies.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

// Builds a page of controls over stored settings and keeps the two in step. A control gets a
// reading and a writing function over one binding; a change made in it goes to the settings, comes
// back as the binding's valueChanged signal and runs refresh(), which makes the controls read
// their values again. A change of the current theme also recolours the size text through
// applyTheme(). The order matters: the sources are settled first, then the bindings, then the
// widgets that refer to them, and the destructor takes the widgets down before the bindings.
constexpr double appearanceSizeTextPixels = 13;

// A code font named by the choice that may be missing here: its name says
// so, since choosing it then changes nothing.
QString codeFamilyLabel(const QString& family) {
  if (platform::fontfamilies::hasFamily(family)) return family;
  return QCoreApplication::translate("AppearanceSettings", "%1 (not installed)").arg(family);
}

// One overload for each type of choice, so that appearanceChoiceMenu() can label any of them by
// the same name; a new type of choice needs its own. The switch has no default, which lets the
// compiler warn when a case is added without a label, and the empty text after it is reached only
// by a value outside the enum.
QString appearanceChoiceLabel(EditorFont choice) {
  switch (choice) {
    case EditorFont::system:
      return QCoreApplication::translate("AppearanceSettings", "Default");
    case EditorFont::serif:
      return QCoreApplication::translate("AppearanceSettings", "Serif");
    case EditorFont::monospaced:
      return QCoreApplication::translate("AppearanceSettings", "Monospaced");
    case EditorFont::rounded:
      return QCoreApplication::translate("AppearanceSettings", "Rounded");
  }
  return {};
}

// The legacy case is the one labelled "Default"; system is a separate choice with its own label,
// so the menu shows both.
QString appearanceChoiceLabel(HeadingFontChoice choice) {
  switch (choice) {
    case HeadingFontChoice::legacy:
      return QCoreApplication::translate("AppearanceSettings", "Default");
    case HeadingFontChoice::theme:
      return QCoreApplication::translate("AppearanceSettings", "Theme");
    case HeadingFontChoice::system:
      return QCoreApplication::translate("AppearanceSettings", "System");
    case HeadingFontChoice::serif:
      return QCoreApplication::translate("AppearanceSettings", "Serif");
    case HeadingFontChoice::monospaced:
      return QCoreApplication::translate("AppearanceSettings", "Monospaced");
    case HeadingFontChoice::rounded:
      return QCoreApplication::translate("AppearanceSettings", "Rounded");
  }
  return {};
}

// Called by codeFontOptions() rather than through the menu template. Family names are not
// translated, but they pass through codeFamilyLabel(), which marks one that is missing.
QString appearanceChoiceLabel(CodeFontChoice choice) {
  switch (choice) {
    case CodeFontChoice::legacy:
      return QCoreApplication::translate("AppearanceSettings", "Default");
    case CodeFontChoice::theme:
      return QCoreApplication::translate("AppearanceSettings", "Theme");
    case CodeFontChoice::sfMono:
      return codeFamilyLabel(QStringLiteral("SF Mono"));
    case CodeFontChoice::menlo:
      return codeFamilyLabel(QStringLiteral("Menlo"));
    case CodeFontChoice::monaco:
      return codeFamilyLabel(QStringLiteral("Monaco"));
  }
  return {};
}

QString appearanceChoiceLabel(LineWidth choice) {
  switch (choice) {
    case LineWidth::narrow:
      return QCoreApplication::translate("AppearanceSettings", "Narrow");
    case LineWidth::medium:
      return QCoreApplication::translate("AppearanceSettings", "Medium");
    case LineWidth::wide:
      return QCoreApplication::translate("AppearanceSettings", "Wide");
    case LineWidth::window:
      return QCoreApplication::translate("AppearanceSettings", "Fit Window");
  }
  return {};
}

QString appearanceChoiceLabel(LineSpacing choice) {
  switch (choice) {
    case LineSpacing::compact:
      return QCoreApplication::translate("AppearanceSettings", "Compact");
    case LineSpacing::standard:
      return QCoreApplication::translate("AppearanceSettings", "Standard");
    case LineSpacing::relaxed:
      return QCoreApplication::translate("AppearanceSettings", "Relaxed");
  }
  return {};
}

QString appearanceChoiceLabel(FirstLineIndent choice) {
  switch (choice) {
    case FirstLineIndent::none:
      return QCoreApplication::translate("AppearanceSettings", "None");
    case FirstLineIndent::oneEm:
      return QCoreApplication::translate("AppearanceSettings", "1 em");
    case FirstLineIndent::twoEm:
      return QCoreApplication::translate("AppearanceSettings", "2 em");
  }
  return {};
}

// The point sizes are part of the translated texts and are not computed from the choice, so a
// change of the spacing itself must be made here too.
QString appearanceChoiceLabel(ParagraphSpacingChoice choice) {
  switch (choice) {
    case ParagraphSpacingChoice::automatic:
      return QCoreApplication::translate("AppearanceSettings", "Automatic");
    case ParagraphSpacingChoice::none:
      return QCoreApplication::translate("AppearanceSettings", "None");
    case ParagraphSpacingChoice::small:
      return QCoreApplication::translate("AppearanceSettings", "Small (4 pt)");
    case ParagraphSpacingChoice::medium:
      return QCoreApplication::translate("AppearanceSettings", "Medium (8 pt)");
    case ParagraphSpacingChoice::large:
      return QCoreApplication::translate("AppearanceSettings", "Large (16 pt)");
  }
  return {};
}

// The code font's options: the two special names, every installed
// monospaced family, and a stored choice that is neither (an older name, or
// a family that is gone), so that the menu still shows what is stored.
QList<SettingsMenu::Option> codeFontOptions(const QString& stored) {
  QList<SettingsMenu::Option> options;
  for (CodeFontChoice choice : {CodeFontChoice::legacy, CodeFontChoice::theme}) {
    options.append({typography::rawValue(choice), appearanceChoiceLabel(choice)});
  }
  for (const QString& family : platform::fontfamilies::monospacedFamilies()) {
    // A family whose name is also the stored name of a choice is left out, because that text, once
    // stored, would be read as the choice and not as the family.
    if (!typography::fromRawValue<CodeFontChoice>(family)) options.append({family, family});
  }
  // Compares stored values, not labels. With a stored family that has been removed, nothing
  // matches and the name is appended below, marked as not installed; an empty stored value adds
  // nothing.
  const bool listed =
      std::any_of(options.cbegin(), options.cend(), [&](const SettingsMenu::Option& o) { return o.value == stored; });
  if (!listed && !stored.isEmpty()) {
    const auto choice = typography::fromRawValue<CodeFontChoice>(stored);
    options.append({stored, choice ? appearanceChoiceLabel(*choice) : codeFamilyLabel(stored)});
  }
  return options;
}

// A menu over every case of the choice, in declaration order, that stores
// the chosen case's name under the binding's key.
template <class Choice>
SettingsMenu* appearanceChoiceMenu(platform::DefaultsBinding<Choice>& binding, const QString& rowLabel) {
  // The options carry the stored names as values, so the menu itself deals in text and the two
  // functions below convert to and from the typed choice.
  QList<SettingsMenu::Option> options;
  for (Choice choice : typography::allCases<Choice>()) {
    options.append({typography::rawValue(choice), appearanceChoiceLabel(choice)});
  }
  // Both functions hold a reference to the binding, so the binding must outlive the menu.
  Binding<QString> selection{[&binding] { return typography::rawValue(binding.value()); },
                             [&binding](const QString& raw) {
                               // A text that names no case is dropped and leaves the stored choice
                               // alone.
                               if (const auto choice = typography::fromRawValue<Choice>(raw)) binding.setValue(*choice);
                             }};
  auto* menu = new SettingsMenu(std::move(options), std::move(selection));
  // The row's label is a separate widget, so the menu needs the name itself for assistive tools.
  menu->setAccessibleName(rowLabel);
  return menu;
}

}  // namespace

// The typed links to the stored keys, all bound to the appearance suite. Controls keep references
// into these objects, so they must stay in place for as long as the controls live.
struct AppearanceSettings::Bindings {
  explicit Bindings(platform::UserDefaults& suite)
      : theme(settingskeys::editorTheme().bind(&suite)),
        font(settingskeys::editorFont().bind(&suite)),
        headingFont(settingskeys::editorHeadingFont().bind(&suite)),
        codeFont(settingskeys::editorCodeFont().bind(&suite)),
        firstLineIndent(settingskeys::editorFirstLineIndent().bind(&suite)),
        paragraphSpacing(settingskeys::editorParagraphSpacing().bind(&suite)),
        fontSize(settingskeys::editorFontSize().bind(&suite)),
        lineWidth(settingskeys::editorLineWidth().bind(&suite)),
        lineSpacing(settingskeys::editorLineSpacing().bind(&suite)) {}

  // The constructor connects refresh() to the bindings in this list. A binding added to the struct
  // but not here would still store its value, but a change of its key would not refresh the page.
  QList<platform::DefaultsBindingBase*> all() const {
    return {theme.get(),           font.get(),
            headingFont.get(),     codeFont.get(),
            firstLineIndent.get(), paragraphSpacing.get(),
            fontSize.get(),        lineWidth.get(),
            lineSpacing.get()};
  }

  std::unique_ptr<platform::DefaultsBinding<QString>> theme;
  std::unique_ptr<platform::DefaultsBinding<EditorFont>> font;
  std::unique_ptr<platform::DefaultsBinding<HeadingFontChoice>> headingFont;
  // Text rather than CodeFontChoice, since the value may be the name of any installed family.
  std::unique_ptr<platform::DefaultsBinding<QString>> codeFont;
  std::unique_ptr<platform::DefaultsBinding<FirstLineIndent>> firstLineIndent;
  std::unique_ptr<platform::DefaultsBinding<ParagraphSpacingChoice>> paragraphSpacing;
  std::unique_ptr<platform::DefaultsBinding<double>> fontSize;
  std::unique_ptr<platform::DefaultsBinding<LineWidth>> lineWidth;
  std::unique_ptr<platform::DefaultsBinding<LineSpacing>> lineSpacing;
};

AppearanceSettings::AppearanceSettings(QWidget* parent) : AppearanceSettings(Sources{}, parent) {}

// Replaces null sources by the shared ones, so the rest of the class uses the pointers without
// checks. The bindings and the current theme are made from sources_, which therefore has to stay
// declared before them.
AppearanceSettings::AppearanceSettings(const Sources& sources, QWidget* parent)
    : QWidget(parent),
      sources_{sources.appearance ? sources.appearance : &appearanceSuite(),
               sources.standard ? sources.standard : &platform::UserDefaults::standard(),
               sources.store ? sources.store : &ThemeStore::shared()},
      bindings_(std::make_unique<Bindings>(*sources_.appearance)),
      current_(new CurrentTheme(sources_.appearance, sources_.store, this)) {
  Q_ASSERT(platform::isMainThread());
  // Comes before the connections because refresh() and applyTheme() use the widgets without
  // checking for null.
  build();
  for (platform::DefaultsBindingBase* binding : bindings_->all()) {
    connect(binding, &platform::DefaultsBindingBase::valueChanged, this, &AppearanceSettings::refresh);
  }
  connect(current_, &CurrentTheme::changed, this, [this] {
    applyTheme();
    refresh();
  });
  // build() leaves the size label without text or theme colour; these two calls fill them in for
  // the first showing.
  applyTheme();
  refresh();
}

// Left to itself, the QWidget base would delete the child widgets after bindings_ had already been
// destroyed.
AppearanceSettings::~AppearanceSettings() {
  // The controls read the bindings: they go first.
  delete scroll_;
}

// A screen 800 high gives 600; one of 900 gives 700, cut to 620; one of 400 gives 200, raised to
// 240.
int AppearanceSettings::scrollHeight(std::optional<double> visibleHeight) {
  if (!visibleHeight) return 600;
  double height = *visibleHeight - 200;
  // Written as a negated comparison so that a height that is not a number also ends up as 240.
  if (!(height >= 240)) height = 240;
  return int(std::min(height, 620.0));
}

// Hands over the raw stored object instead of the binding's double, so that the editor's own rule
// decides about a missing or unusable value. The slider and the size label both read through here
// and so agree.
double AppearanceSettings::shownFontSize(const platform::UserDefaults& appearance) {
  return MarkdownEditorPane::effectiveFontSize(appearance.object(settingskeys::editorFontSize().key()));
}

// Cuts rather than rounds: 15.9 is shown as "15 pt".
QString AppearanceSettings::sizeText(double size) {
  return QCoreApplication::translate("AppearanceSettings", "%1 pt").arg(qlonglong(std::trunc(size)));
}

// Runs once, from the constructor. Widgets made without a parent get one when they are added to a
// layout or to the scroll area, which then owns them.
void AppearanceSettings::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The content takes the width of the viewport; with the horizontal bar switched off, anything
  // wider could not be scrolled to.
  scroll_->setWidgetResizable(true);
  scroll_->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll_);

  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, spaceBelow);
  column->setSpacing(itemSpacing);

  auto* themes = new SettingsGroup(QCoreApplication::translate("AppearanceSettings", "Theme"));
  grid_ = new ThemeGrid(sources_.store->entries(), bindings_->theme->binding(), *current_);
  themes->addRow(grid_);
  column->addWidget(themes);

  auto* text = new SettingsGroup(
      QCoreApplication::translate("AppearanceSettings", "Text"),
      SettingsGroup::footerText(QCoreApplication::translate(
          "AppearanceSettings",
          "Paragraph spacing adds extra space after paragraphs. Blank lines in the source keep their height.")));
  // A row whose label also names its menu.
  const auto addMenuRow = [&](const QString& label, auto& binding) {
    // The binding is passed on by reference, so it must be one of those held by bindings_, not a
    // local. Appending here keeps menus_ in the order of the rows, and refresh() goes through that
    // list.
    SettingsMenu* menu = appearanceChoiceMenu(binding, label);
    menus_.append(menu);
    text->addRow(new SettingsRow(label, menu));
  };
  addMenuRow(QCoreApplication::translate("AppearanceSettings", "Body Font"), *bindings_->font);
  addMenuRow(QCoreApplication::translate("AppearanceSettings", "Heading Font"), *bindings_->headingFont);
  {
    // Not made by addMenuRow(), because the options depend on the installed fonts and on the
    // stored value. The menu is kept in codeMenu_ as well, so that refresh() can replace its
    // options.
    platform::DefaultsBinding<QString>& code = *bindings_->codeFont;
    const QString label = QCoreApplication::translate("AppearanceSettings", "Code Font");
    codeMenu_ = new SettingsMenu(codeFontOptions(code.value()), code.binding());
    codeMenu_->setAccessibleName(label);
    menus_.append(codeMenu_);
    text->addRow(new SettingsRow(label, codeMenu_));
  }

  // The slider's functions capture these references and run long after build() has returned. That
  // works because they refer to the suite and the binding themselves, not to local variables.
  platform::UserDefaults& appearance = *sources_.appearance;
  platform::DefaultsBinding<double>& size = *bindings_->fontSize;
  // Reading goes through shownFontSize() and writing straight to the binding, so showing a
  // fallback size does not store it.
  slider_ = new SettingsSlider(
      {[&appearance] { return shownFontSize(appearance); }, [&size](const double& value) { size.setValue(value); }},
      smallestSize, largestSize, sliderKnob);
  slider_->setFixedWidth(sliderWidth);
  slider_->setAccessibleName(QCoreApplication::translate("AppearanceSettings", "Size"));
  sizeLabel_ = new QLabel;
  // Digits of equal width, with the fixed label width and right alignment below, keep the text
  // from shifting while the slider moves.
  QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  digits.setPixelSize(int(appearanceSizeTextPixels));
  sizeLabel_->setFont(digits);
  sizeLabel_->setFixedWidth(sizeTextWidth);
  sizeLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* sizeControl = new QWidget;
  auto* sizeRow = new QHBoxLayout(sizeControl);
  sizeRow->setContentsMargins(0, 0, 0, 0);
  sizeRow->setSpacing(sizeSpacing);
  sizeRow->addWidget(slider_, 0, Qt::AlignVCenter);
  sizeRow->addWidget(sizeLabel_, 0, Qt::AlignVCenter);
  text->addRow(new SettingsRow(QCoreApplication::translate("AppearanceSettings", "Size"), sizeControl));

  addMenuRow(QCoreApplication::translate("AppearanceSettings", "Line Width"), *bindings_->lineWidth);
  addMenuRow(QCoreApplication::translate("AppearanceSettings", "Line Spacing"), *bindings_->lineSpacing);
  addMenuRow(QCoreApplication::translate("AppearanceSettings", "First Line Indent"), *bindings_->firstLineIndent);
  addMenuRow(QCoreApplication::translate("AppearanceSettings", "Paragraph Spacing"), *bindings_->paragraphSpacing);
  column->addWidget(text);

  restore_ = new SettingsButton(QCoreApplication::translate("AppearanceSettings", "Restore Typography Defaults"));
  connect(restore_, &QAbstractButton::clicked, this, &AppearanceSettings::restoreDefaults);
  column->addWidget(restore_, 0, Qt::AlignLeft);
  // Takes up the spare height, so that short content stays at the top.
  column->addStretch(1);
  scroll_->setWidget(content);
  // Set again on purpose: QScrollArea::setWidget() turns the background filling on, so this has to
  // follow it.
  content->setAutoFillBackground(false);
  fixScrollHeight();
}

// Called from build() and again when the page gets a new parent. The available geometry leaves out
// space the system reserves, such as the menu bar.
void AppearanceSettings::fixScrollHeight() {
  QScreen* shown = screen();
  scroll_->setFixedHeight(
      scrollHeight(shown ? std::optional<double>(shown->availableGeometry().height()) : std::nullopt));
}

// Removes keys instead of writing default values. There is no refresh() here, since the controls
// follow the stored keys through the bindings' signals.
void AppearanceSettings::restoreDefaults() { removeTypographyKeys(*sources_.appearance, *sources_.standard); }

void AppearanceSettings::refresh() {
  // The options come first: the stored font may be one the menu does not list yet, and the loop
  // below, which includes this menu, then selects from the new list.
  codeMenu_->setOptions(codeFontOptions(bindings_->codeFont->value()));
  for (SettingsMenu* menu : std::as_const(menus_)) menu->refresh();
  slider_->refresh();
  // The label is plain text with no binding of its own, so it is set by hand from the same reading
  // as the slider.
  sizeLabel_->setText(sizeText(shownFontSize(*sources_.appearance)));
  grid_->refresh();
}

// Colours the size label alone. The palette is set on the label and not on the page, so this does
// not send the page another PaletteChange and event() does not loop.
void AppearanceSettings::applyTheme() {
  QPalette colours = sizeLabel_->palette();
  const QColor secondary = barColor(current_->style().secondaryText, this);
  // Both groups get the colour, so the text looks the same when the window is inactive; the
  // disabled colours are left alone.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
    colours.setColor(QPalette::Active, role, secondary);
    colours.setColor(QPalette::Inactive, role, secondary);
  }
  sizeLabel_->setPalette(colours);
}

bool AppearanceSettings::event(QEvent* event) {
  // The base class handles the event first, so the steps below see the new parent or palette
  // already in effect.
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    // The window the page was put in may lie on another screen.
    case QEvent::ParentChange:
      fixScrollHeight();
      break;
    // The colour is worked out by barColor() for this widget, so it is taken afresh when the
    // widget's palette changes.
    case QEvent::PaletteChange:
      applyTheme();
      break;
    default:
      break;
  }
  return handled;
}

}  // namespace nv
