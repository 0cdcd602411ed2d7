// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/SettingsVocabulary.h"

#include "App/look/AppearanceSuite.h"
#include "Editor/documents/ImageAssets.h"
#include "Editor/documents/ThemeLibrary.h"

namespace nv {

// Builds the application's settings keys on request, pairing each stored name with a suite and a
// fallback. Two helper templates fix the suite, so a key function only picks its helper, its name
// and its default. settingsSuite turns the suite tag into the live store, and SettingsKey::bind
// goes through it when it is handed no store of its own. Nothing here reads or writes a stored
// value.
platform::UserDefaults& settingsSuite(SettingsSuite suite) {
  return suite == SettingsSuite::appearance ? appearanceSuite() : platform::UserDefaults::standard();
}

namespace settingskeys {

namespace {

// T is deduced from the fallback, so the fallback must have exactly the type the key function
// declares: 16.0 gives SettingsKey<double>, while 16 would give SettingsKey<int> and not compile.
// The name is held as a view and not copied, so pass a string literal.
template <class T>
SettingsKey<T> vocabularyLookKey(const char* name, T fallback) {
  return {QLatin1StringView(name), SettingsSuite::appearance, std::move(fallback)};
}

// An empty default is passed as a typed QString() or QStringList(), because a bare {} would leave
// T undeduced.
template <class T>
SettingsKey<T> vocabularyStandardKey(const char* name, T fallback) {
  return {QLatin1StringView(name), SettingsSuite::standard, std::move(fallback)};
}

}  // namespace

SettingsKey<QString> editorTheme() { return vocabularyLookKey("editorTheme", ThemeLibrary::defaultID()); }
SettingsKey<EditorFont> editorFont() { return vocabularyLookKey("editorFont", EditorFont::system); }
SettingsKey<HeadingFontChoice> editorHeadingFont() {
  return vocabularyLookKey("editorHeadingFont", HeadingFontChoice::legacy);
}
// The fallback is the case's stored name, as this key holds a string; the enumerator itself would
// give a key of another type.
SettingsKey<QString> editorCodeFont() {
  return vocabularyLookKey("editorCodeFont", typography::rawValue(CodeFontChoice::legacy));
}
SettingsKey<double> editorFontSize() { return vocabularyLookKey("editorFontSize", 16.0); }
SettingsKey<LineWidth> editorLineWidth() { return vocabularyLookKey("editorLineWidth", LineWidth::medium); }
SettingsKey<LineSpacing> editorLineSpacing() { return vocabularyLookKey("editorLineSpacing", LineSpacing::standard); }
SettingsKey<FirstLineIndent> editorFirstLineIndent() {
  return vocabularyLookKey("editorFirstLineIndent", FirstLineIndent::none);
}
SettingsKey<ParagraphSpacingChoice> editorParagraphSpacing() {
  return vocabularyLookKey("editorParagraphSpacing", ParagraphSpacingChoice::automatic);
}

SettingsKey<QString> defaultFolderPath() { return vocabularyStandardKey("defaultFolderPath", QString()); }
// macOS itself uses this name for the preferred languages, hence the capital letter that the
// application's own keys lack.
SettingsKey<QStringList> appleLanguages() { return vocabularyStandardKey("AppleLanguages", QStringList()); }
SettingsKey<bool> spellChecking() { return vocabularyStandardKey("spellChecking", false); }
SettingsKey<bool> wordCountVisible() { return vocabularyStandardKey("wordCountVisible", true); }
SettingsKey<bool> stylesBarVisible() { return vocabularyStandardKey("stylesBarVisible", true); }
SettingsKey<bool> movesDoneTodosToBottom() { return vocabularyStandardKey("movesDoneTodosToBottom", false); }
SettingsKey<ImageInsertion::StorageChoice> attachmentLocation() {
  return vocabularyStandardKey("attachmentLocation", ImageInsertion::StorageChoice::assets);
}
// Asks ImageAssets for the folder name, so that this default and the name used there cannot drift
// apart.
SettingsKey<QString> attachmentSubfolder() {
  return vocabularyStandardKey("attachmentSubfolder", ImageAssets::folderName());
}
SettingsKey<QString> attachmentSharedFolder() { return vocabularyStandardKey("attachmentSharedFolder", QString()); }
SettingsKey<WorkspaceSortOrder> sidebarSortOrder() {
  return vocabularyStandardKey("sidebarSortOrder", WorkspaceSortOrder::name);
}
SettingsKey<bool> sidebarDescending() { return vocabularyStandardKey("sidebarDescending", false); }
SettingsKey<bool> sidebarShowExtensions() { return vocabularyStandardKey("sidebarShowExtensions", false); }
SettingsKey<bool> sidebarShowHidden() { return vocabularyStandardKey("sidebarShowHidden", false); }

SettingsKey<bool> outlineVisible() { return vocabularyStandardKey("outlineVisible", false); }
SettingsKey<bool> focusMode() { return vocabularyStandardKey("focusMode", false); }
SettingsKey<bool> typewriterMode() { return vocabularyStandardKey("typewriterMode", false); }
SettingsKey<bool> exportOnWhite() { return vocabularyStandardKey("exportOnWhite", false); }
SettingsKey<bool> defaultFolderSeeded() { return vocabularyStandardKey("defaultFolderSeeded", false); }
SettingsKey<QStringList> icloudWorkspacePaths() { return vocabularyStandardKey("icloudWorkspacePaths", QStringList()); }
SettingsKey<QByteArray> workspaceMemory() { return vocabularyStandardKey("workspaceMemory", QByteArray()); }
// The stored string differs from the function's name. Renaming the string would lose the saved
// flag, and readers would get false again.
SettingsKey<bool> migratedFromPredecessor() { return vocabularyStandardKey("migratedFromLumeno", false); }
SettingsKey<bool> showsOpenPanelAtLaunch() {
  return vocabularyStandardKey("NSShowAppCentricOpenPanelInsteadOfUntitledFile", false);
}

}  // namespace settingskeys

}  // namespace nv
