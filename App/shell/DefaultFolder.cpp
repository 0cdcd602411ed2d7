// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/DefaultFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopedValueRollback>
#include <QStandardPaths>

#include "App/editorwindow/SettingsVocabulary.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/WelcomeDocuments.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"
#include "Platform/files/StoredValues.h"
#include "Platform/runtime/Localization.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/Dialogs.h"

namespace nv::DefaultFolder {

namespace {

// Finds, seeds and opens the folder shown when nothing else is open. Once the seeded flag is
// stored, openDefault() resolves the folder with url(), tries to create it and opens it. Before
// that, seedAndOpen() repeats seeding, the recovery alert and choosePanel() until a folder is
// seeded or the user gives up. It writes the path and the flag only after seeding succeeds, so a
// failed first run starts over at the next call. chooseAndStore() stores a path without touching
// the flag. The enumerators here double as positions in the alert's button list, so the two orders
// must match.
enum class RecoveryButton { retry, chooseFolder, cancel };

// The setup alert for `folder`; the button chosen.
std::optional<RecoveryButton> askToRecover(const QString& folder, const QString& description) {
  const platform::AlertSpec alert{QCoreApplication::translate("DefaultFolder", "Could not set up the default folder"),
                                  folder + QStringLiteral("\n\n") + description,
                                  {QCoreApplication::translate("DefaultFolder", "Retry"),
                                   QCoreApplication::translate("DefaultFolder", "Choose Folder"),
                                   QCoreApplication::translate("DefaultFolder", "Cancel")},
                                  int(RecoveryButton::cancel),
                                  false,
                                  {}};
  // The alert answers with a button's position: 0 is Retry and 1 is Choose Folder. Cancel and
  // every other answer become an empty result, so callers never receive RecoveryButton::cancel.
  switch (platform::Dialogs::shared().runAlert(alert)) {
    case int(RecoveryButton::retry):
      return RecoveryButton::retry;
    case int(RecoveryButton::chooseFolder):
      return RecoveryButton::chooseFolder;
    default:
      return std::nullopt;
  }
}

// The first-run setup: seeds a folder and opens it on the welcome document,
// or asks the user what to do until that works or the user gives up.
void seedAndOpen(platform::UserDefaults& defaults) {
  const QString language = WelcomeDocuments::language(welcomeLanguage(platform::Localization::preferredLanguages()));
  // Empty until the user picks a folder. From then on a retry uses the pick, while a retry without
  // one asks url() again.
  std::optional<QString> chosen;
  for (;;) {
    const QString folder = chosen.value_or(url(defaults));
    const auto seeded = WelcomeDocuments::seed(folder, appName(), language);
    // Two things can go wrong: seeding reports an error, or it succeeds without naming a welcome
    // document. Only a result that passes both tests can be dereferenced twice below.
    if (seeded && seeded.value()) {
      // Only a folder the user picked is recorded. When the first folder works, the path setting
      // stays as it was and url() keeps deciding.
      if (chosen) defaults.set(*chosen, pathKey());
      defaults.set(true, seededKey());
      WorkspaceWindows::openFolder(folder, *seeded.value());
      return;
    }
    const QString description =
        seeded ? localizedDescription(SetupError::missingWelcomeDocument) : seeded.error().localizedDescription();
    const std::optional<RecoveryButton> answer = askToRecover(folder, description);
    if (answer == RecoveryButton::retry) continue;
    // An empty answer, which is what Cancel gives, also differs from chooseFolder and ends the
    // setup with nothing stored.
    if (answer != RecoveryButton::chooseFolder) return;
    const std::optional<QString> picked = choosePanel(folder);
    // Cancelling the panel gives up altogether; it does not lead back to the alert.
    if (!picked) return;
    // Held only in memory until seeding it succeeds, so a folder that fails never becomes the
    // default.
    chosen = picked;
  }
}

bool defaultFolderIsDirectory(const QString& path) {
  const auto attributes = platform::FileManager::defaultManager().attributes(path, true);
  return attributes && attributes.value().isDirectory();
}

}  // namespace

QString localizedDescription(SetupError error) {
  switch (error) {
    case SetupError::missingWelcomeDocument:
      return QCoreApplication::translate("DefaultFolder", "Could not load the welcome document template.");
  }
  return {};
}

QString pathKey() { return settingskeys::defaultFolderPath().key(); }
QString seededKey() { return settingskeys::defaultFolderSeeded().key(); }

QString standardURL() {
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Used when Qt reports no Documents location; an empty base would put the folder at the file
  // system's root.
  if (documents.isEmpty()) documents = QDir::homePath() + QStringLiteral("/Documents");
  return platform::paths::standardized(documents + u'/' + appName());
}

QString url(const platform::UserDefaults& defaults) {
  const std::optional<QString> stored = platform::storedString(defaults, pathKey());
  // A stored path whose folder is missing is skipped but not erased, so it counts again once the
  // folder is back, for example on a drive that was unplugged.
  if (stored && !stored->isEmpty() && defaultFolderIsDirectory(*stored)) return *stored;
  return standardURL();
}

bool& isOpening() {
  // Handed out by reference so that the scoped rollback in openDefault() can set and restore it.
  static bool opening = false;
  return opening;
}

void openDefault(platform::UserDefaults& defaults) {
  Q_ASSERT(platform::isMainThread());
  if (isOpening()) return;
  const QScopedValueRollback opening(isOpening(), true);
  // When the flag was never stored, the setting's own fallback decides which branch runs.
  if (platform::storedBool(defaults, seededKey()).value_or(settingskeys::defaultFolderSeeded().fallback)) {
    const QString folder = url(defaults);
    // A folder that cannot be made opens all the same, to show its problem.
    (void)platform::FileManager::defaultManager().createDirectory(folder, true);
    WorkspaceWindows::openFolder(folder);
    return;
  }
  seedAndOpen(defaults);
}

std::optional<QString> choosePanel(const QString& startingAt) {
  platform::OpenPanelSpec panel;
  panel.canChooseFiles = false;
  panel.canChooseDirectories = true;
  panel.canCreateDirectories = true;
  panel.allowsMultipleSelection = false;
  panel.directory = startingAt;
  panel.prompt = QCoreApplication::translate("DefaultFolder", "Choose");
  panel.message = QCoreApplication::translate("DefaultFolder", "Choose the folder to open when nothing else is open.");
  const QStringList picked = platform::Dialogs::shared().runOpenPanel(panel);
  if (picked.isEmpty() || picked.first().isEmpty()) return std::nullopt;
  return platform::paths::canonical(picked.first());
}

bool chooseAndStore(platform::UserDefaults& defaults) {
  Q_ASSERT(platform::isMainThread());
  const std::optional<QString> picked = choosePanel(url(defaults));
  if (!picked) return false;
  // The seeded flag stays untouched, so if the first run has not succeeded yet, the next
  // openDefault() seeds this pick.
  defaults.set(*picked, pathKey());
  return true;
}

QString welcomeLanguage(const QStringList& uiLanguages) {
  for (const QString& code : uiLanguages) {
    // Both separators are accepted: "zh_Hans_CN" and "zh-Hans-CN" each give "zh", "Hans", "CN". A
    // code with no parts at all is skipped.
    const QStringList parts = QString(code).replace(u'_', u'-').split(u'-', Qt::SkipEmptyParts);
    if (parts.isEmpty()) continue;
    const QString language = parts.first().toLower();
    if (language == u"en") return QStringLiteral("en");
    if (language == u"ja") return QStringLiteral("ja");
    if (language != u"zh") continue;
    // Chinese with neither script nor region counts as Simplified.
    if (parts.size() == 1) return QStringLiteral("zh-Hans");
    // The script decides; without one the region does.
    const auto has = [&parts](const char* subtag) {
      // The first part is the language itself, so only the parts after it are searched.
      return parts.mid(1).contains(QLatin1String(subtag), Qt::CaseInsensitive);
    };
    if (has("Hans")) return QStringLiteral("zh-Hans");
    // Tested before the region, so "zh-Hant-CN" is not taken for Simplified; the search moves on
    // to the next preferred language.
    if (has("Hant")) continue;
    // "zh-SG" gives "zh-Hans", while "zh-TW" falls through to the next code, so the list "zh-TW",
    // "ja" gives "ja".
    if (has("CN") || has("SG")) return QStringLiteral("zh-Hans");
  }
  return QStringLiteral("en");
}

}  // namespace nv::DefaultFolder
