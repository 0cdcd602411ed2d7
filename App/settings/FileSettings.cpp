// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/FileSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/editorwindow/SettingsVocabulary.h"
#include "App/settings/FileSettingsSharedFolder.h"
#include "App/settings/FileSettingsSubfolderField.h"
#include "App/settings/SettingsGroup.h"
#include "App/settings/SettingsLook.h"
#include "App/settings/SettingsMenu.h"
#include "App/settings/SettingsRow.h"
#include "App/settings/SettingsToggle.h"
#include "Editor/documents/ImageAssetLocation.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

// Builds the sidebar and attachment settings and keeps the attachment rows in step with what is
// stored. Menus and switches write through bindings to the stored values. A change to the image
// location, the subfolder name or the shared path then runs sync(), which compares the stored
// values with the rows present and removes or adds only what differs. The row pointers are
// therefore the page's record of what is shown: null means the row is absent. The constructor
// creates the menus and footer notes before its first sync(), which uses them.
QString text(const char* english) { return QCoreApplication::translate("FileSettings", english); }

QString sortTitle(WorkspaceSortOrder order) {
  switch (order) {
    case WorkspaceSortOrder::name:
      // The literal is marked here because lupdate cannot find it through the variable that text()
      // passes to translate().
      return text(QT_TRANSLATE_NOOP("FileSettings", "Name"));
    case WorkspaceSortOrder::created:
      return text(QT_TRANSLATE_NOOP("FileSettings", "Date Created"));
    case WorkspaceSortOrder::modified:
      return text(QT_TRANSLATE_NOOP("FileSettings", "Date Modified"));
    case WorkspaceSortOrder::type:
      return text(QT_TRANSLATE_NOOP("FileSettings", "File Type"));
  }
  return {};
}

QString storageTitle(ImageInsertion::StorageChoice choice) {
  using Choice = ImageInsertion::StorageChoice;
  switch (choice) {
    case Choice::assets:
      return text(QT_TRANSLATE_NOOP("FileSettings", "assets Subfolder"));
    case Choice::besideDocument:
      return text(QT_TRANSLATE_NOOP("FileSettings", "Same Folder as Document"));
    case Choice::documentSubfolder:
      return text(QT_TRANSLATE_NOOP("FileSettings", "Subfolder Named after Document"));
    case Choice::customSubfolder:
      return text(QT_TRANSLATE_NOOP("FileSettings", "Custom Subfolder"));
    case Choice::sharedFolder:
      return text(QT_TRANSLATE_NOOP("FileSettings", "Shared Folder"));
  }
  return {};
}

// A menu over an enumeration bound to the suite: it shows the stored case
// (the default for a text that names none) and stores the chosen case's name.
template <class E, class Cases, class Title>
SettingsMenu* enumerationMenu(platform::DefaultsBinding<E>& binding, const Cases& cases, Title title) {
  using Codec = platform::DefaultsCodec<E>;
  QList<SettingsMenu::Option> options;
  // The codec's name is what the menu hands back and what fromName() reads; the title is only
  // shown, so translating it does not change what is stored.
  for (E value : cases) options.append({Codec::name(value), title(value)});
  // Both closures hold the binding by reference, so it must outlive every use of the menu. On this
  // page the unique_ptr members own the bindings.
  auto* menu = new SettingsMenu(options, {[&binding] { return Codec::name(binding.value()); },
                                          [&binding](const QString& name) {
                                            if (const std::optional<E> value = Codec::fromName(name))
                                              binding.setValue(*value);
                                          }});
  QObject::connect(&binding, &platform::DefaultsBindingBase::valueChanged, menu, &SettingsMenu::refresh);
  return menu;
}

}  // namespace

// Asks ImageAssetLocation to resolve the name, so the naming rule is not written a second time
// here. The document path is a made-up one to resolve against; only success or failure counts and
// the resulting directory is dropped.
bool FileSettings::subfolderNameIsValid(const QString& name) {
  return ImageAssetLocation::namedSubfolder(name).directory(QStringLiteral("/note.md")).ok();
}

FileSettings::FileSettings(QWidget* parent)
    : QWidget(parent),
      storage_(settingskeys::attachmentLocation().bind()),
      subfolder_(settingskeys::attachmentSubfolder().bind()),
      sharedFolderPath_(settingskeys::attachmentSharedFolder().bind()),
      sortOrder_(settingskeys::sidebarSortOrder().bind()),
      descending_(settingskeys::sidebarDescending().bind()),
      showExtensions_(settingskeys::sidebarShowExtensions().bind()),
      showHidden_(settingskeys::sidebarShowHidden().bind()),
      theme_(new CurrentTheme(nullptr, nullptr, this)),
      sidebar_(new SettingsGroup(text(QT_TRANSLATE_NOOP("FileSettings", "Sidebar")),
                                 SettingsGroup::footerText(text(QT_TRANSLATE_NOOP(
                                     "FileSettings", "Folders stay first. Applies to all folder windows."))))),
      attachments_(new SettingsGroup(text(QT_TRANSLATE_NOOP("FileSettings", "Attachments")))) {
  Q_ASSERT(platform::isMainThread());
  setObjectName(QStringLiteral("fileSettings"));

  sortMenu_ = enumerationMenu(*sortOrder_, WorkspaceSortOrderInfo::allCases(), sortTitle);
  sidebar_->addRow(new SettingsRow(text(QT_TRANSLATE_NOOP("FileSettings", "Sort By")), sortMenu_));
  const std::pair<const char*, platform::DefaultsBinding<bool>*> switches[] = {
      {QT_TRANSLATE_NOOP("FileSettings", "Descending Order"), descending_.get()},
      {QT_TRANSLATE_NOOP("FileSettings", "Show File Extensions"), showExtensions_.get()},
      {QT_TRANSLATE_NOOP("FileSettings", "Show Hidden Files"), showHidden_.get()},
  };
  for (const auto& [label, binding] : switches) {
    auto* toggle = new SettingsToggle(text(label), binding->binding());
    connect(binding, &platform::DefaultsBindingBase::valueChanged, toggle, &SettingsToggle::refresh);
    sidebar_->addRow(toggle);
    toggles_.append(toggle);
  }

  storageMenu_ = enumerationMenu(*storage_, ImageInsertion::allStorageChoices(), storageTitle);
  attachments_->addRow(new SettingsRow(text(QT_TRANSLATE_NOOP("FileSettings", "Save Images To")), storageMenu_));
  auto* footer = new QWidget;
  auto* notes = new QVBoxLayout(footer);
  notes->setContentsMargins(0, 0, 0, 0);
  notes->setSpacing(footerSpacing);
  appliesNote_ = SettingsGroup::footerText(text(QT_TRANSLATE_NOOP(
      "FileSettings", "Applies to newly pasted, dropped and selected images. Existing images stay where they are.")));
  // The file manager's thumbnails are this system's previews.
  sharedNote_ = SettingsGroup::footerText(
      text(QT_TRANSLATE_NOOP("FileSettings",
                             "Images outside the document folder use absolute paths. Previews and copies to other "
                             "apps only include images inside the document folder.")));
  notes->addWidget(appliesNote_);
  notes->addWidget(sharedNote_);
  attachments_->setFooter(footer);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(groupSpacing);
  column->addWidget(sidebar_);
  column->addWidget(attachments_);

  connect(storage_.get(), &platform::DefaultsBindingBase::valueChanged, this, &FileSettings::sync);
  connect(subfolder_.get(), &platform::DefaultsBindingBase::valueChanged, this, &FileSettings::sync);
  connect(sharedFolderPath_.get(), &platform::DefaultsBindingBase::valueChanged, this, &FileSettings::sync);
  connect(theme_, &CurrentTheme::changed, this, &FileSettings::colourWarning);
  // Run once by hand, since the connections above report only later changes and the stored choice
  // may already need its extra row.
  sync();
}

FileSettings::~FileSettings() = default;

FileSettingsSubfolderField* FileSettings::subfolderField() const { return subfolderField_; }

SettingsRow* FileSettings::warningLine() const { return warning_; }

FileSettingsSharedFolder* FileSettings::sharedFolderControl() const { return sharedFolder_; }

QStringList FileSettings::footerTexts() const {
  QStringList shown{appliesNote_->text()};
  // isHidden() asks whether the note itself was hidden. isVisible() would also be false while the
  // page or its window is not on screen.
  if (!sharedNote_->isHidden()) shown.append(sharedNote_->text());
  return shown;
}

// Works from the stored values rather than from what changed, so a repeated call adds no second
// row. For example, moving from a custom subfolder named "a/b" to the shared folder takes away the
// warning and then the name row, adds the shared row and shows its note. Moving back rebuilds the
// name row and the warning, because "a/b" is still stored.
void FileSettings::sync() {
  using Choice = ImageInsertion::StorageChoice;
  const Choice choice = storage_->value();
  const bool subfolderShown = choice == Choice::customSubfolder;
  const bool warningShown = subfolderShown && !subfolderNameIsValid(subfolder_->value());
  const bool sharedShown = choice == Choice::sharedFolder;

  // Rows that go, from the bottom; those that stay keep their state (the field its cursor).
  // The keyboard stays on the choice rather than jumping to the next control.
  QWidget* focused = QApplication::focusWidget();
  // A missing row, or no focused widget at all, gives false, so the menu takes the keyboard only
  // from a row about to go.
  const auto losesFocus = [focused](QWidget* row, bool shown) { return row && !shown && row->isAncestorOf(focused); };
  // Focus has to move before the rows are removed, while the focused widget is still inside one of
  // them. The warning is not asked about, as it is a line of text.
  if (losesFocus(sharedRow_, sharedShown) || losesFocus(subfolderRow_, subfolderShown)) {
    storageMenu_->setFocus(Qt::OtherFocusReason);
  }
  if (!sharedShown && sharedRow_) {
    attachments_->removeRow(sharedRow_);
    // A QPointer clears itself only when its widget is destroyed. Clearing it here keeps the rest
    // of sync() from depending on when removeRow() deletes the row.
    sharedRow_ = nullptr;
    sharedFolder_ = nullptr;
  }
  if (!warningShown && warning_) {
    attachments_->removeRow(warning_);
    warning_ = nullptr;
  }
  if (!subfolderShown && subfolderRow_) {
    attachments_->removeRow(subfolderRow_);
    subfolderRow_ = nullptr;
    subfolderField_ = nullptr;
  }
  // The name row is added before the warning, so the warning lands below it. A row that already
  // exists is left alone, which lets typing go on while the warning comes and goes.
  if (subfolderShown && !subfolderRow_) {
    subfolderField_ = new FileSettingsSubfolderField(subfolder_->binding());
    subfolderRow_ = new SettingsRow(text(QT_TRANSLATE_NOOP("FileSettings", "Subfolder Name")), subfolderField_);
    attachments_->addRow(subfolderRow_);
  }
  if (warningShown && !warning_) addWarningLine();
  if (sharedShown && !sharedRow_) {
    sharedFolder_ = new FileSettingsSharedFolder(sharedFolderPath_->binding());
    sharedRow_ = new SettingsRow(text(QT_TRANSLATE_NOOP("FileSettings", "Shared Folder")), sharedFolder_);
    attachments_->addRow(sharedRow_);
  }
  if (subfolderField_) subfolderField_->refresh();
  if (sharedFolder_) sharedFolder_->refresh();
  sharedNote_->setHidden(!sharedShown);
  storageMenu_->refresh();
}

void FileSettings::addWarningLine() {
  warning_ =
      SettingsRow::textRow(text(QT_TRANSLATE_NOOP("FileSettings", "Enter a folder name without slashes or colons.")));
  warning_->label()->setFont(settingsFont(warningPixels));
  attachments_->addRow(warning_);
  colourWarning();
}

void FileSettings::colourWarning() {
  // A theme change can arrive while no warning is shown. A warning added later gets its colour
  // from the call in addWarningLine().
  if (!warning_) return;
  QPalette colours = warning_->label()->palette();
  const QColor secondary = barColor(theme_->style().secondaryText, warning_->label());
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
    // Active and Inactive are set alike so the line keeps its colour when the window loses focus;
    // the Disabled group is left as it was.
    colours.setColor(QPalette::Active, role, secondary);
    colours.setColor(QPalette::Inactive, role, secondary);
  }
  warning_->label()->setPalette(colours);
}

}  // namespace nv
