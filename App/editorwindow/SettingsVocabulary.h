// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every settings key of the application in one place: its name, its suite
// and the default its readers state. Nothing is registered with the store;
// a reader takes the default from here at the point of use, or binds a view
// to the key with bind(). Enumerations are stored as their case names.
//
// It sits with the editor window, the lowest layer that holds every
// enumeration it names; the layers below spell their few keys themselves.
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <memory>

#include "App/editorwindow/ImageInsertion.h"
#include "App/look/TypographyChoices.h"
#include "Editor/workspace/WorkspaceSortOrder.h"
#include "Platform/files/DefaultsBinding.h"

namespace nv {

namespace platform {

template <class Choice>
struct TypographyDefaultsCodec {
  static QString name(Choice choice) { return typography::rawValue(choice); }
  static std::optional<Choice> fromName(QStringView name) { return typography::fromRawValue<Choice>(name); }
};
template <>
struct DefaultsCodec<EditorFont> : TypographyDefaultsCodec<EditorFont> {};
template <>
struct DefaultsCodec<HeadingFontChoice> : TypographyDefaultsCodec<HeadingFontChoice> {};
template <>
struct DefaultsCodec<LineWidth> : TypographyDefaultsCodec<LineWidth> {};
template <>
struct DefaultsCodec<LineSpacing> : TypographyDefaultsCodec<LineSpacing> {};
template <>
struct DefaultsCodec<FirstLineIndent> : TypographyDefaultsCodec<FirstLineIndent> {};
template <>
struct DefaultsCodec<ParagraphSpacingChoice> : TypographyDefaultsCodec<ParagraphSpacingChoice> {};
template <>
struct DefaultsCodec<ImageInsertion::StorageChoice> {
  static QString name(ImageInsertion::StorageChoice choice) { return ImageInsertion::rawValue(choice); }
  static std::optional<ImageInsertion::StorageChoice> fromName(QStringView name) {
    return ImageInsertion::storageChoice(name.toString());
  }
};
template <>
struct DefaultsCodec<WorkspaceSortOrder> {
  static QString name(WorkspaceSortOrder order) { return WorkspaceSortOrderInfo::rawValue(order); }
  static std::optional<WorkspaceSortOrder> fromName(QStringView name) {
    return WorkspaceSortOrderInfo::fromRawValue(name);
  }
};

}  // namespace platform

enum class SettingsSuite { standard, appearance };

// The process-wide suite: UserDefaults::standard() or appearanceSuite().
platform::UserDefaults& settingsSuite(SettingsSuite suite);

template <class T>
struct SettingsKey {
  QLatin1StringView name;
  SettingsSuite suite;
  T fallback;

  QString key() const { return QString(name); }
  // A view's binding to the key in its suite, or in `defaults` (a test's).
  std::unique_ptr<platform::DefaultsBinding<T>> bind(platform::UserDefaults* defaults = nullptr) const {
    return std::make_unique<platform::DefaultsBinding<T>>(defaults ? *defaults : settingsSuite(suite), key(), fallback);
  }
};

namespace settingskeys {

// The appearance suite.
SettingsKey<QString> editorTheme();
SettingsKey<EditorFont> editorFont();
SettingsKey<HeadingFontChoice> editorHeadingFont();
// A case name of CodeFontChoice, or a font family's name.
SettingsKey<QString> editorCodeFont();
SettingsKey<double> editorFontSize();  // readers clamp it to 11...32
SettingsKey<LineWidth> editorLineWidth();
SettingsKey<LineSpacing> editorLineSpacing();
SettingsKey<FirstLineIndent> editorFirstLineIndent();
SettingsKey<ParagraphSpacingChoice> editorParagraphSpacing();

// The standard suite, written by the settings pages.
SettingsKey<QString> defaultFolderPath();   // empty: the default folder
SettingsKey<QStringList> appleLanguages();  // empty: the system's language
SettingsKey<bool> spellChecking();
SettingsKey<bool> wordCountVisible();
SettingsKey<bool> stylesBarVisible();
SettingsKey<bool> movesDoneTodosToBottom();
SettingsKey<ImageInsertion::StorageChoice> attachmentLocation();
SettingsKey<QString> attachmentSubfolder();
SettingsKey<QString> attachmentSharedFolder();
SettingsKey<WorkspaceSortOrder> sidebarSortOrder();
SettingsKey<bool> sidebarDescending();
SettingsKey<bool> sidebarShowExtensions();
SettingsKey<bool> sidebarShowHidden();

// The standard suite, kept by the parts that own them.
SettingsKey<bool> outlineVisible();
SettingsKey<bool> focusMode();
SettingsKey<bool> typewriterMode();
SettingsKey<bool> exportOnWhite();
SettingsKey<bool> defaultFolderSeeded();
SettingsKey<QStringList> icloudWorkspacePaths();
SettingsKey<QByteArray> workspaceMemory();  // JSON; empty: nothing remembered
SettingsKey<bool> migratedFromPredecessor();
SettingsKey<bool> showsOpenPanelAtLaunch();  // written false at every launch

}  // namespace settingskeys

}  // namespace nv
