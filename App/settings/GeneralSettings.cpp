// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/GeneralSettings.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/find/QuickOpenFiles.h"
#include "App/settings/SettingsButton.h"
#include "App/settings/SettingsGroup.h"
#include "App/settings/SettingsLook.h"
#include "App/settings/SettingsMenu.h"
#include "App/settings/SettingsPathLabel.h"
#include "App/settings/SettingsRow.h"
#include "App/settings/SettingsView.h"
#include "App/settings/UpdateSettings.h"
#include "App/shell/CloudWorkspaces.h"
#include "App/shell/DefaultFolder.h"
#include "App/shell/Relaunch.h"
#include "Platform/files/DefaultsBinding.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

// Builds the page for the language, the default folder, the synced workspaces and updates. The
// group builders create the controls and keep pointers to them, and the show methods fill those
// controls from the current state, so the builders must run first. A click changes the state, and
// the display follows by a signal or a direct call: the folder path through its binding, the
// workspaces through didChange, the language through chooseLanguage(). A theme change runs
// showFolder() and showWorkspaces() again, because their icons are pixmaps with the colour already
// drawn in.
constexpr double generalButtonPixels = 13;
constexpr int generalButtonSpacing = 8;
constexpr int folderSymbolPoints = 12;
constexpr int workspaceRowInset = 12;

// An icon-only settings button: a symbol drawn in the theme's text colour.
class SymbolSettingsButton : public SettingsButton {
 public:
  SymbolSettingsButton(QString symbol, const QString& name, QWidget* parent = nullptr)
      : SettingsButton({}, parent), symbol_(std::move(symbol)) {
    setAccessibleName(name);
    setToolTip(name);
  }

 protected:
  QSizeF labelSize() const override { return {symbolPoints, symbolPoints}; }
  void paintLabel(QPainter& painter, const QRectF& rect) override {
    const QPixmap symbol = symbolPixmap(symbol_, barColor(style().text, this), int(symbolPoints), devicePixelRatioF());
    // Centres the symbol in the space given: a 30 by 24 rect at the origin has its centre at 15,
    // 12, which puts the corner at 8, 5.
    const QPointF corner = rect.center() - QPointF(symbolPoints / 2, symbolPoints / 2);
    // The whole pixmap is fitted to 14 by 14 logical pixels, so one with more pixels for a denser
    // screen shows sharper and not larger.
    painter.drawPixmap(QRectF(corner, QSizeF(symbolPoints, symbolPoints)), symbol, symbol.rect());
  }

 private:
  static constexpr double symbolPoints = 14;
  QString symbol_;
};

SettingsButton* generalButton(const QString& title, QWidget* parent) {
  auto* button = new SettingsButton(title, parent);
  button->setFont(settingsFont(generalButtonPixels));
  return button;
}

// A line of a group whose only content is a row of buttons at the trailing edge.
QWidget* buttonLine(const QList<QWidget*>& buttons) {
  auto* line = new QWidget;
  line->setMinimumHeight(SettingsRow::minimumHeight);
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(SettingsRow::inset, 0, SettingsRow::inset, 0);
  layout->setSpacing(generalButtonSpacing);
  // The stretch comes before the buttons and takes the spare width, which pushes them to the
  // trailing edge. addWidget() also gives each button, created without a parent, to the line.
  layout->addStretch(1);
  for (QWidget* button : buttons) layout->addWidget(button, 0, Qt::AlignVCenter);
  return line;
}

}  // namespace

GeneralSettings::GeneralSettings() : GeneralSettings(Services{}) {}

GeneralSettings::GeneralSettings(Services services, QWidget* parent)
    : QWidget(parent),
      defaults_(services.defaults ? *services.defaults : platform::UserDefaults::standard()),
      workspaces_(services.workspaces ? *services.workspaces : CloudWorkspaces::shared()),
      fileViewer_(std::move(services.fileViewer)),
      chosenPath_(std::make_unique<platform::DefaultsBinding<QString>>(defaults_, DefaultFolder::pathKey(), QString())),
      language_(applanguage::current(&defaults_)),
      theme_(new CurrentTheme(nullptr, nullptr, this)) {
  Q_ASSERT(platform::isMainThread());
  setObjectName(QStringLiteral("generalSettings"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(groupSpacing);
  column->setAlignment(Qt::AlignTop | Qt::AlignLeading);
  // A braced list is evaluated from left to right, so the groups are built in the order they are
  // shown, and the members the show methods use are set before the calls below.
  groups_ = {languageGroup(), folderGroup(), workspacesGroup(), new UpdateSettings};
  for (SettingsGroup* group : groups_) column->addWidget(group);

  connect(chosenPath_.get(), &platform::DefaultsBindingBase::valueChanged, this, &GeneralSettings::showFolder);
  connect(&workspaces_, &platform::ObservableObject::didChange, this, [this](const QString& property) {
    // didChange names the property that changed; only a change of the folder list needs the rows
    // rebuilt.
    if (property == QLatin1String("folders")) showWorkspaces();
  });
  connect(theme_, &CurrentTheme::changed, this, [this] {
    showFolder();
    showWorkspaces();
  });
  // If the current language already differs from the initial one, the note must show before any
  // choice is made here.
  showRelaunchNote();
  showFolder();
  showWorkspaces();
}

GeneralSettings::~GeneralSettings() = default;

void GeneralSettings::registerPage() {
  // A page a test put there stays.
  if (SettingsView::hasPageFactory(SettingsPage::general)) return;
  SettingsView::setPageFactory(SettingsPage::general, [] { return new GeneralSettings; });
}

SettingsGroup* GeneralSettings::languageGroup() {
  QList<SettingsMenu::Option> options;
  for (AppLanguage language : allAppLanguages) {
    options.append({applanguage::raw(language), applanguage::menuTitle(language)});
  }
  languageMenu_ = new SettingsMenu(options, {[this] { return applanguage::raw(language_); },
                                             [this](const QString& raw) {
                                               if (auto chosen = applanguage::fromRaw(raw)) chooseLanguage(*chosen);
                                             }});
  languageGroup_ = new SettingsGroup;
  languageGroup_->addRow(new SettingsRow(QCoreApplication::translate("GeneralSettings", "Language"), languageMenu_));
  return languageGroup_;
}

void GeneralSettings::chooseLanguage(AppLanguage language) {
  if (language == language_) return;
  // Set before refresh(), because the menu's getter reads language_; the relaunch note compares it
  // too.
  language_ = language;
  applanguage::apply(language, &defaults_);
  languageMenu_->refresh();
  showRelaunchNote();
}

QWidget* GeneralSettings::relaunchNote() const { return languageGroup_->footer(); }

SettingsButton* GeneralSettings::relaunchButton() const { return relaunchButton_; }

// The footer itself records whether the note is shown, so there is no separate flag to keep in
// step. If the initial language is English, choosing German builds the note, going on to French
// leaves it in place since both sides are true, and returning to English removes it.
void GeneralSettings::showRelaunchNote() {
  const bool differs = language_ != applanguage::initial();
  if (differs == (relaunchNote() != nullptr)) return;
  if (!differs) {
    languageGroup_->setFooter(nullptr);
    return;
  }
  auto* note = new QWidget;
  auto* layout = new QHBoxLayout(note);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* text = new QLabel(
      QCoreApplication::translate("GeneralSettings", "The new language shows the next time you open the app."), note);
  text->setWordWrap(true);
  layout->addWidget(text, 1, Qt::AlignVCenter);
  relaunchButton_ = new SettingsButton(QCoreApplication::translate("GeneralSettings", "Relaunch Now"), note);
  connect(relaunchButton_, &QAbstractButton::clicked, this, [] { requestRelaunch(); });
  layout->addWidget(relaunchButton_, 0, Qt::AlignVCenter);
  languageGroup_->setFooter(note);
}

SettingsGroup* GeneralSettings::folderGroup() {
  auto* shown = new QWidget;
  auto* layout = new QHBoxLayout(shown);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  folderIcon_ = new QLabel(shown);
  folderPath_ = new SettingsPathLabel({}, shown);
  folderPath_->setFont(settingsFont(SettingsRow::labelPixels));
  layout->addWidget(folderIcon_, 0, Qt::AlignVCenter);
  layout->addWidget(folderPath_, 1, Qt::AlignVCenter);
  auto* row = new SettingsRow(QCoreApplication::translate("GeneralSettings", "Default Folder"), shown);
  // The path takes the room the label leaves.
  static_cast<QHBoxLayout*>(row->layout())->setStretchFactor(shown, 1);

  useStandard_ = generalButton(QCoreApplication::translate("GeneralSettings", "Use Standard Folder"), nullptr);
  show_ = generalButton(QCoreApplication::translate("GeneralSettings", "Show in File Manager"), nullptr);
  choose_ = generalButton(QCoreApplication::translate("GeneralSettings", "Choose…"), nullptr);
  // Stores an empty path, the state in which showFolder() hides this button. The display is
  // updated through the binding's valueChanged, so nothing more is called here.
  connect(useStandard_, &QAbstractButton::clicked, this, [this] { chosenPath_->setValue(QString()); });
  connect(show_, &QAbstractButton::clicked, this,
          [this] { platform::activateFileViewerSelectingInBackground(DefaultFolder::url(defaults_), fileViewer_); });
  connect(choose_, &QAbstractButton::clicked, this, [this] {
    // Cancelled, the stored folder stays; chosen, the binding hears the change.
    if (DefaultFolder::chooseAndStore(defaults_)) showFolder();
  });

  auto* group = new SettingsGroup(
      {}, SettingsGroup::footerText(QCoreApplication::translate(
              "GeneralSettings",
              "Opens when nothing else is open at launch. File > Open Default Folder opens it any time.")));
  group->addRow(row);
  group->addRow(buttonLine({useStandard_, show_, choose_}));
  return group;
}

// The path shown comes from DefaultFolder, while the visibility of the standard-folder button
// depends on the stored path alone. The button is therefore offered only when there is a stored
// choice to undo.
void GeneralSettings::showFolder() {
  const WindowStyle style = theme_->style();
  folderIcon_->setPixmap(
      symbolPixmap(u"folder", barColor(style.secondaryText, this), folderSymbolPoints, devicePixelRatioF()));
  paintSecondaryText(folderPath_, style);
  folderPath_->setText(abbreviatingWithTilde(DefaultFolder::url(defaults_)));
  // The tooltip gives the path in full, as the label has the home folder shortened.
  folderPath_->setToolTip(DefaultFolder::url(defaults_));
  useStandard_->setVisible(!chosenPath_->value().isEmpty());
}

SettingsGroup* GeneralSettings::workspacesGroup() {
  workspaceList_ = new QScrollArea;
  workspaceList_->setObjectName(QStringLiteral("syncedWorkspaces"));
  workspaceList_->setFrameShape(QFrame::NoFrame);
  workspaceList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  workspaceList_->setWidgetResizable(true);
  workspaceList_->viewport()->setAutoFillBackground(false);
  addWorkspace_ = generalButton(QCoreApplication::translate("GeneralSettings", "Add Synced Folder…"), nullptr);
  // The list is not updated here: workspaces_ reports a change of its folders through didChange,
  // which leads to showWorkspaces().
  connect(addWorkspace_, &QAbstractButton::clicked, this, [this] { workspaces_.add(); });

  auto* group = workspacesGroup_ =
      new SettingsGroup(QCoreApplication::translate("GeneralSettings", "Synced Workspaces"),
                        SettingsGroup::footerText(QCoreApplication::translate(
                            "GeneralSettings", "Added folders appear above the existing folder tree in the sidebar.")));
  group->addRow(workspaceList_);
  group->addRow(buttonLine({addWorkspace_}));
  return group;
}

QWidget* GeneralSettings::workspaceRow(const QString& folder) {
  const WindowStyle style = theme_->style();
  auto* row = new QWidget;
  row->setFixedHeight(workspaceRowHeight);
  row->setToolTip(folder);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(workspaceRowInset, 0, workspaceRowInset, 0);
  auto* icon = new QLabel(row);
  icon->setPixmap(symbolPixmap(u"icloud", barColor(style.text, this), 14, devicePixelRatioF()));
  auto* path = new SettingsPathLabel(abbreviatingWithTilde(folder), row);
  path->setFont(settingsFont(SettingsRow::labelPixels));
  auto* remove = new SymbolSettingsButton(QStringLiteral("minus.circle"),
                                          QCoreApplication::translate("GeneralSettings", "Remove from Sidebar"), row);
  // The folder is captured by value, so the click does not depend on the list it came from, which
  // remove() is there to change.
  connect(remove, &QAbstractButton::clicked, this, [this, folder] { workspaces_.remove(folder); });
  layout->addWidget(icon, 0, Qt::AlignVCenter);
  layout->addWidget(path, 1, Qt::AlignVCenter);
  layout->addWidget(remove, 0, Qt::AlignVCenter);
  return row;
}

// The layout is a child of the container too, and the cast leaves it out. Children stand in the
// order they were added, which is the order of the folders.
QList<QWidget*> GeneralSettings::workspaceRows() const {
  if (!workspaceRows_) return {};
  QList<QWidget*> rows;
  for (QObject* child : workspaceRows_->children()) {
    if (auto* row = qobject_cast<QWidget*>(child)) rows.append(row);
  }
  return rows;
}

// Replaces the whole container rather than patching single rows, so the rows match the folder list
// after an addition, a removal or a theme change.
void GeneralSettings::showWorkspaces() {
  const QList<QString>& folders = workspaces_.folders();
  auto* rows = new QWidget;
  rows->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(rows);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const QString& folder : folders) layout->addWidget(workspaceRow(folder));
  layout->addStretch(1);
  // The old rows go later: a row's own remove button may be what changed the list.
  if (QWidget* old = workspaceList_->takeWidget()) {
    // takeWidget() leaves the container alive, where setWidget() would have deleted it at once. It
    // is hidden because deleteLater() waits for the event loop.
    old->hide();
    old->deleteLater();
  }
  workspaceList_->setWidget(rows);
  workspaceRows_ = rows;
  // At most three rows are in view: two folders give a height of two rows and no scroll bar, five
  // give three rows and a bar that stays on. With none the height is 0 and the list is hidden.
  const qsizetype shown = std::min<qsizetype>(folders.size(), 3);
  workspaceList_->setFixedHeight(int(shown) * workspaceRowHeight);
  workspaceList_->setVerticalScrollBarPolicy(folders.size() > 3 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  workspaceList_->setVisible(!folders.isEmpty());
  // The line under the list goes with it.
  for (QWidget* divider : workspacesGroup_->dividers()) divider->setVisible(!folders.isEmpty());
}

}  // namespace nv
