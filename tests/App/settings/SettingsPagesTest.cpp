// SPDX-License-Identifier: GPL-3.0-or-later
// The Editing and Files pages over the standard suite: the switches start
// as a fresh installation has them and store at once; the menus list their
// options in order and show the default for a text that names none; the
// subfolder check; the rows and footer texts that follow the image
// location, with the typed names kept; the shared-folder chooser.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "App/settings/EditingSettings.h"
#include "App/settings/FileSettings.h"
#include "App/settings/FileSettingsSharedFolder.h"
#include "App/settings/FileSettingsSubfolderField.h"
#include "App/settings/SettingsButton.h"
#include "App/settings/SettingsGroup.h"
#include "App/settings/SettingsMenu.h"
#include "App/settings/SettingsRow.h"
#include "App/settings/SettingsToggle.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/Localization.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"

namespace nv {
namespace {

// Every key that clear() removes around each test. The standard suite is shared by the process, so
// a key that a page stores but that is absent here would carry its value into the next test.
const QStringList pageKeys{QStringLiteral("spellChecking"),          QStringLiteral("wordCountVisible"),
                           QStringLiteral("stylesBarVisible"),       QStringLiteral("movesDoneTodosToBottom"),
                           QStringLiteral("attachmentLocation"),     QStringLiteral("attachmentSubfolder"),
                           QStringLiteral("attachmentSharedFolder"), QStringLiteral("sidebarSortOrder"),
                           QStringLiteral("sidebarDescending"),      QStringLiteral("sidebarShowExtensions"),
                           QStringLiteral("sidebarShowHidden")};

// Chooses the item titled `title` from `menu` as a user would.
void choose(SettingsMenu& menu, const QString& title) {
  // Connected for this one click only. If the connection stayed, a second choose() on the same
  // menu would also answer with the earlier title.
  const QMetaObject::Connection once =
      QObject::connect(&menu, &SettingsMenu::menuAboutToShow, &menu, [title](QMenu* shown) {
        // The menu is not up yet when the signal comes, so the choice is put off to the event
        // loop. The title is captured by value for that reason. Callers check the stored value
        // straight after choose(), which relies on click() returning only once the menu is done.
        QTimer::singleShot(0, shown, [shown, title] {
          for (QAction* item : shown->actions()) {
            if (item->text() == title) {
              shown->setActiveAction(item);
              QTest::keyClick(shown, Qt::Key_Return);
              return;
            }
          }
          // Reached when no item has the title: the menu closes with nothing chosen, and the
          // caller's next check fails instead of the test waiting on an open menu.
          shown->close();
        });
      });
  menu.click();
  QObject::disconnect(once);
}

// Keeps the order of the options, so one comparison checks both the wording and the sequence.
QStringList optionTitles(const SettingsMenu& menu) {
  QStringList titles;
  for (const SettingsMenu::Option& option : menu.options()) titles.append(option.title);
  return titles;
}

// Each test begins with none of the page keys stored, so a page built first thing shows the
// defaults. A test that needs another start stores it before it builds the page.
class SettingsPagesTest : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  // Removes the keys instead of storing defaults, so that reads go to the fallbacks and a test can
  // tell a stored value from an untouched one.
  static void clear() {
    for (const QString& key : pageKeys) standard().remove(key);
  }
  static platform::UserDefaults& standard() { return platform::UserDefaults::standard(); }
  // A key that is not stored gives an invalid QVariant. That is not equal to QVariant(false), so a
  // check for false also proves that something was written.
  static QVariant stored(const QString& key) { return standard().object(key).value_or(QVariant()); }

  // The rows of the Attachments group, by their labels (the warning by its text).
  static QStringList attachmentRows(const FileSettings& page) {
    QStringList labels;
    // The cast is unchecked: every row of this group has to be a SettingsRow, the warning line
    // included. The warning therefore counts as a row in the size checks.
    for (QWidget* row : page.attachmentsGroup()->rows()) labels.append(static_cast<SettingsRow*>(row)->label()->text());
    return labels;
  }

  // Stands in for the folder panels: it records each one asked for and answers with the choice
  // queued for it. With nothing queued, the panel ends as cancelled.
  testing::ScriptedDialogsScope dialogs;
};

// Checks both directions: a click reaches the store without a further step, and a value stored by
// someone else reaches the open page.
TEST_F(SettingsPagesTest, EditingSwitchesStartAsAFreshInstallationHasThemAndStoreAtOnce) {
  EditingSettings page;
  EXPECT_TRUE(page.group()->title() == nullptr);
  EXPECT_EQ(page.group()->footer(), nullptr);
  QStringList labels;
  QList<bool> on;
  // The order gathered here fixes the positions used below: 0 spelling, 1 word count, 2 styles
  // bar, 3 finished to-dos.
  for (SettingsToggle* toggle : page.toggles()) {
    labels.append(toggle->text());
    on.append(toggle->isOn());
  }
  EXPECT_EQ(labels,
            QStringList({QStringLiteral("Check Spelling While Typing"), QStringLiteral("Show Word Count"),
                         QStringLiteral("Show Styles Bar"), QStringLiteral("Move To-Dos to the Bottom When Checked")}));
  EXPECT_EQ(on, QList<bool>({false, true, true, false}));

  // This switch starts on, so the click stores false; the spelling switch below starts off, so its
  // click stores true.
  page.toggles().at(1)->click();
  EXPECT_EQ(stored(QStringLiteral("wordCountVisible")), QVariant(false));
  page.toggles().at(0)->click();
  EXPECT_EQ(stored(QStringLiteral("spellChecking")), QVariant(true));
  // A change made elsewhere (the View menu, another window) shows at once.
  standard().set(true, QStringLiteral("movesDoneTodosToBottom"));
  EXPECT_TRUE(page.toggles().at(3)->isChecked());
  standard().set(QStringLiteral("yes"), QStringLiteral("stylesBarVisible"));
  EXPECT_TRUE(page.toggles().at(2)->isOn()) << "a value that is not a Boolean reads as the default";
}

// Starts from a stored order that does not exist, then follows a choice from the menu to the store
// and back to the menu's title.
TEST_F(SettingsPagesTest, SidebarMenuListsItsOrdersAndStoresTheCaseName) {
  // Stored before the page is built, so it is the page's first read that has to cope with it.
  // "size" names no order, and the menu shows "Name".
  standard().set(QStringLiteral("size"), QStringLiteral("sidebarSortOrder"));
  FileSettings page;
  EXPECT_EQ(page.sidebarGroup()->title()->text(), QStringLiteral("Sidebar"));
  EXPECT_EQ(static_cast<QLabel*>(page.sidebarGroup()->footer())->text(),
            QStringLiteral("Folders stay first. Applies to all folder windows."));
  EXPECT_EQ(optionTitles(*page.sortMenu()),
            QStringList({QStringLiteral("Name"), QStringLiteral("Date Created"), QStringLiteral("Date Modified"),
                         QStringLiteral("File Type")}));
  EXPECT_EQ(page.sortMenu()->title(), QStringLiteral("Name"));
  choose(*page.sortMenu(), QStringLiteral("Date Modified"));
  // What is stored is the case name "modified" and not the title "Date Modified", so the stored
  // choice does not depend on the language of the menu.
  EXPECT_EQ(stored(QStringLiteral("sidebarSortOrder")), QVariant(QStringLiteral("modified")));
  EXPECT_EQ(page.sortMenu()->title(), QStringLiteral("Date Modified"));

  QStringList labels;
  for (SettingsToggle* toggle : page.sidebarToggles()) labels.append(toggle->text());
  EXPECT_EQ(labels, QStringList({QStringLiteral("Descending Order"), QStringLiteral("Show File Extensions"),
                                 QStringLiteral("Show Hidden Files")}));
  page.sidebarToggles().at(2)->click();
  EXPECT_EQ(stored(QStringLiteral("sidebarShowHidden")), QVariant(true));
  // Stored past the switch, which has to follow without the page being built again.
  standard().set(true, QStringLiteral("sidebarDescending"));
  EXPECT_TRUE(page.sidebarToggles().at(0)->isChecked());
}

// Covers separators, the two dot names, blank text and control characters. Spaces around a name
// are accepted, as in "  ok  ", but a name of nothing but blanks is not.
TEST_F(SettingsPagesTest, SubfolderNamesThatCannotNameAFolderAreFlagged) {
  const struct {
    QString name;
    bool valid;
  } cases[] = {
      {QStringLiteral("assets"), true}, {QStringLiteral("  ok  "), true},      {QStringLiteral("写真"), true},
      {QStringLiteral("a/b"), false},   {QStringLiteral("a:b"), false},        {QStringLiteral("."), false},
      {QStringLiteral(".."), false},    {QStringLiteral("   "), false},        {QString(), false},
      {QStringLiteral("\t"), false},    {QStringLiteral("be\u0007ll"), false},
  };
  for (const auto& [name, valid] : cases)
    EXPECT_EQ(FileSettings::subfolderNameIsValid(name), valid) << name.toStdString();
}

// Walks one page through the image locations without rebuilding it. The typed name lives in the
// store and not in the field, which is why it survives the field being taken away.
TEST_F(SettingsPagesTest, AttachmentRowsFollowTheChoiceAndKeepWhatWasTyped) {
  // Names no location, so the page falls back to the assets subfolder, which needs no row besides
  // the menu.
  standard().set(QStringLiteral("bogus"), QStringLiteral("attachmentLocation"));
  FileSettings page;
  const QString saveTo = QStringLiteral("Save Images To");
  const QString applies =
      QStringLiteral("Applies to newly pasted, dropped and selected images. Existing images stay where they are.");
  EXPECT_EQ(page.attachmentsGroup()->title()->text(), QStringLiteral("Attachments"));
  EXPECT_EQ(optionTitles(*page.storageMenu()),
            QStringList({QStringLiteral("assets Subfolder"), QStringLiteral("Same Folder as Document"),
                         QStringLiteral("Subfolder Named after Document"), QStringLiteral("Custom Subfolder"),
                         QStringLiteral("Shared Folder")}));
  EXPECT_EQ(page.storageMenu()->title(), QStringLiteral("assets Subfolder"));
  EXPECT_EQ(attachmentRows(page), QStringList{saveTo});
  EXPECT_EQ(page.footerTexts(), QStringList{applies});

  // The default name is fine.
  choose(*page.storageMenu(), QStringLiteral("Custom Subfolder"));
  EXPECT_EQ(stored(QStringLiteral("attachmentLocation")), QVariant(QStringLiteral("customSubfolder")));
  // Kept in order to compare it later: typing must not replace the field, or the user would lose
  // the focus and the cursor in the middle of a word.
  FileSettingsSubfolderField* field = page.subfolderField();
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), QStringLiteral("assets"));
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Subfolder Name"));
  EXPECT_EQ(field->accessibleName(), QStringLiteral("Subfolder Name"));
  EXPECT_EQ(field->width(), 200);
  EXPECT_EQ(attachmentRows(page), QStringList({saveTo, QStringLiteral("Subfolder Name")}));
  // Dividers stand between rows, so two rows have one and a single row has none.
  EXPECT_EQ(page.attachmentsGroup()->dividers().size(), 1);

  // Each key stores as typed, and the warning comes with the first slash.
  field->selectAll();
  // The whole text is selected, so the first key replaces "assets". The text then grows from "a"
  // to "a/" to "a/b", and is refused from the slash on.
  QTest::keyClicks(field, QStringLiteral("a/b"));
  // A refused name is stored all the same; the check decides only whether the warning shows.
  EXPECT_EQ(stored(QStringLiteral("attachmentSubfolder")), QVariant(QStringLiteral("a/b")));
  ASSERT_TRUE(page.warningLine());
  EXPECT_EQ(page.warningLine()->label()->text(), QStringLiteral("Enter a folder name without slashes or colons."));
  EXPECT_EQ(page.warningLine()->label()->font().pixelSize(), 11);
  EXPECT_GE(static_cast<QWidget*>(page.warningLine())->minimumHeight(), 42);
  EXPECT_EQ(page.subfolderField(), field) << "the field stays while the warning comes";
  // Two steps back: "a/b" becomes "a/", which is still refused, and then "a", which is fine and
  // takes the warning away.
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(page.warningLine(), nullptr);
  // Typed after the remaining "a", this gives "a/b  ". The two spaces at the end have to reach the
  // store untrimmed.
  QTest::keyClicks(field, QStringLiteral("/b  "));
  EXPECT_EQ(stored(QStringLiteral("attachmentSubfolder")), QVariant(QStringLiteral("a/b  ")));
  // The three rows are the menu, the name field and the warning.
  EXPECT_EQ(attachmentRows(page).size(), 3);

  // The shared folder before any was chosen, then back: the name is still there.
  choose(*page.storageMenu(), QStringLiteral("Shared Folder"));
  // The accessors return null for rows that the current choice does not show, so they tell which
  // rows exist.
  EXPECT_EQ(page.subfolderField(), nullptr);
  EXPECT_EQ(page.warningLine(), nullptr);
  ASSERT_TRUE(page.sharedFolderControl());
  EXPECT_EQ(page.sharedFolderControl()->shownText(), QStringLiteral("Choose a folder…"));
  EXPECT_EQ(attachmentRows(page), QStringList({saveTo, QStringLiteral("Shared Folder")}));
  EXPECT_EQ(page.footerTexts(),
            QStringList({applies, QStringLiteral("Images outside the document folder use absolute paths. Previews and "
                                                 "copies to other apps only include images inside the document "
                                                 "folder.")}));
  choose(*page.storageMenu(), QStringLiteral("Custom Subfolder"));
  // Asked for again instead of using the earlier pointer, since that field went away with its row.
  ASSERT_TRUE(page.subfolderField());
  EXPECT_EQ(page.subfolderField()->text(), QStringLiteral("a/b  "));
  EXPECT_TRUE(page.warningLine());
  EXPECT_EQ(page.footerTexts(), QStringList{applies});

  // A name stored elsewhere shows in the field; the rows go with the choice.
  standard().set(QStringLiteral("Bilder"), QStringLiteral("attachmentSubfolder"));
  // A change from the store goes the same way as typing: the new text shows, and since "Bilder" is
  // a valid name the warning leaves with it.
  EXPECT_EQ(page.subfolderField()->text(), QStringLiteral("Bilder"));
  EXPECT_EQ(page.warningLine(), nullptr);
  // Changes the location past the menu, so the menu's title, the rows and the dividers all have to
  // follow the store.
  standard().set(QStringLiteral("besideDocument"), QStringLiteral("attachmentLocation"));
  EXPECT_EQ(page.storageMenu()->title(), QStringLiteral("Same Folder as Document"));
  EXPECT_EQ(attachmentRows(page), QStringList{saveTo});
  EXPECT_TRUE(page.attachmentsGroup()->dividers().isEmpty());
}

// Three clicks on the button make up the test: one cancelled, one answered, and one that shows
// where the panel starts. The path is stored in full and shortened only for display.
TEST_F(SettingsPagesTest, TheSharedFolderIsChosenInAFolderPanelAndShownFromTheHomeFolder) {
  // Stored before the page is built, so that the folder control is there from the start.
  standard().set(QStringLiteral("sharedFolder"), QStringLiteral("attachmentLocation"));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  testing::ScopedEnvironment environment;
  // Has to come before the page and before the home path is read below, so that both see the
  // temporary folder as home.
  environment.set("HOME", QFile::encodeName(home.path()));
  FileSettings page;
  FileSettingsSharedFolder* control = page.sharedFolderControl();
  ASSERT_TRUE(control);
  // Only a path: the folder is never created, which a later step depends on.
  const QString chosen = QDir::cleanPath(QDir::homePath()) + QStringLiteral("/Pictures/shared");

  // A cancel changes nothing.
  control->chooseButton()->click();
  // Nothing was queued, so this panel was cancelled, yet it is recorded and can be compared.
  ASSERT_EQ(dialogs->panels.size(), 1u);
  platform::OpenPanelSpec expected;
  // The panel has to offer exactly one folder, existing or newly made, and no files.
  expected.canChooseFiles = false;
  expected.canChooseDirectories = true;
  expected.canCreateDirectories = true;
  expected.allowsMultipleSelection = false;
  EXPECT_EQ(dialogs->panels.at(0), expected);
  // Asks for the key itself, so that an empty path stored by a cancel would be noticed too.
  EXPECT_FALSE(standard().contains(QStringLiteral("attachmentSharedFolder")));

  // The answer is queued before the click, because the panel takes it while the click is handled.
  dialogs->chooseNext({chosen});
  control->chooseButton()->click();
  EXPECT_EQ(stored(QStringLiteral("attachmentSharedFolder")), QVariant(chosen));
  // Only the part equal to the home folder becomes "~"; the store keeps the full path, as the
  // check above shows.
  EXPECT_EQ(control->shownText(), QStringLiteral("~/Pictures/shared"));
  EXPECT_EQ(control->pathText()->accessibleName(), QStringLiteral("~/Pictures/shared"));

  // The panel starts in the stored folder, though it was never made.
  ASSERT_FALSE(QDir(chosen).exists());
  // Nothing is queued this time either, so the panel is cancelled and the stored path has to stay
  // as it was.
  control->chooseButton()->click();
  // The cancelled, the answered and this panel make three, so the newest is at index 2.
  ASSERT_EQ(dialogs->panels.size(), 3u);
  EXPECT_EQ(dialogs->panels.at(2).directory, chosen);
  EXPECT_EQ(stored(QStringLiteral("attachmentSharedFolder")), QVariant(chosen));

  // Outside the home folder the path shows whole; it stays while another choice is made.
  standard().set(QStringLiteral("/srv/images"), QStringLiteral("attachmentSharedFolder"));
  EXPECT_EQ(control->shownText(), QStringLiteral("/srv/images"));
  standard().set(QStringLiteral("assets"), QStringLiteral("attachmentLocation"));
  // The control leaves with the choice, but its path stays stored for when the shared folder is
  // chosen again.
  EXPECT_EQ(page.sharedFolderControl(), nullptr);
  EXPECT_EQ(stored(QStringLiteral("attachmentSharedFolder")), QVariant(QStringLiteral("/srv/images")));
}

// Builds both pages in Japanese and reads most texts after the language has changed back, which
// shows that they were settled when the pages were built.
TEST_F(SettingsPagesTest, TextsAreTranslatedWhenThePageIsBuilt) {
  ASSERT_TRUE(platform::Localization::setLanguage(QStringLiteral("ja")));
  standard().set(QStringLiteral("sharedFolder"), QStringLiteral("attachmentLocation"));
  EditingSettings editing;
  FileSettings files;
  // Read while Japanese is still set, so this check does not depend on when shownText() looks up
  // its text.
  const QString shared = files.sharedFolderControl()->shownText();
  // The language belongs to the whole process, so this also puts it back for the tests that
  // follow.
  platform::Localization::setLanguage(QStringLiteral("en"));
  EXPECT_EQ(editing.toggles().at(1)->text(), QStringLiteral("単語数を表示"));
  EXPECT_EQ(optionTitles(*files.sortMenu()).at(2), QStringLiteral("変更日"));
  EXPECT_EQ(shared, QStringLiteral("フォルダを選択…"));
}

}  // namespace
}  // namespace nv
