// SPDX-License-Identifier: GPL-3.0-or-later
// Installing a package chosen in an open panel or a shipped official
// plugin on its first use, switching a plugin on or off, and uninstalling it: the confirmations, the checks in their
// order and the one outcome each reports. Every step holds the controller and the window it started from weakly; the
// store keeps its own copy of what it installs and never touches the chosen folder.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "App/plugincontrol/OfficialPlugin.h"
#include "App/plugincontrol/PluginController.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginStore.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/script/Resources.h"
#include "Platform/window/Dialogs.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv {

namespace {

// Takes a package from a folder to an installed plugin, and changes or removes one already in the
// store. A chosen folder goes through loadPackage, a shipped one through offerOfficialPlugin; both
// meet in confirmInstall, which checks approval and asks, and then install writes to the store. If
// the store reports a duplicate, install goes back to confirmInstall once, with replacing set.
// Questions are answered through callbacks, so each later step tests its weak pointers again. The
// changing steps cancel the current run first and call pluginsDidChange after the store has
// succeeded.
std::exception_ptr installError(QLatin1StringView code) {
  return std::make_exception_ptr(PluginKitError(code, QString(), QString()));
}

// cleanPath drops a trailing slash, which would leave QFileInfo with an empty file name and no
// suffix. So /tmp/My.NorvelPlug/ becomes /tmp/My.NorvelPlug, whose suffix in lower case matches.
bool isPackageFolderName(const QUrl& folder) {
  return QFileInfo(QDir::cleanPath(folder.path())).suffix().toLower() == QLatin1String("norvelplug");
}

// What the plugin may do, as the install confirmation says it.
QString installDescription(const PluginController& controller, const PluginManifest& manifest,
                           const std::optional<OfficialPlugin>& official) {
  // The first match wins, so the order matters: API 4 lists its permissions, workspace reading
  // outranks document scope, and the official check comes before the general document text that
  // would otherwise describe it.
  if (manifest.api() == 4) return controller.permissionSummary(manifest);
  if (manifest.readsWorkspace())
    return QCoreApplication::translate(
        "PluginInstall",
        "Reads the current document, workspace file paths, and resolved references when you allow a run. "
        "Document changes require review.");
  if (official && official->kind() == OfficialPlugin::Kind::markdownCheck)
    return QCoreApplication::translate(
        "PluginInstall", "Read-only checks for the current document. Runs only when you choose Check Markdown\u2026");
  if (manifest.scope() == PluginScope::document)
    return QCoreApplication::translate("PluginInstall",
                                       "Reads the current document when you run it. Changes require review.");
  // Only plugins that got this far, with selection text and API 1, are described as changing the
  // text directly; the last sentence promises a review.
  if (manifest.api() == 1)
    return QCoreApplication::translate("PluginInstall", "Reads and changes selected text when you run it.");
  return QCoreApplication::translate("PluginInstall", "Reads selected text when you run it. Changes require review.");
}

// Builds blocks parted by blank lines: name and version, then the id on the next line, what the
// plugin may do, and what gets replaced. An official plugin reads like "Title · 1.2.0" over "id ·
// Official".
QString installConfirmation(const PluginController& controller, const PluginPackage& package,
                            const std::optional<OfficialPlugin>& official,
                            const std::optional<InstalledPlugin>& existing, bool replacing) {
  const PluginManifest& manifest = package.manifest();
  const QString dot = QStringLiteral(" \u00b7 ");
  // An approved release shows the title known to the app in place of the name from its manifest.
  QString text = (official ? official->title() : manifest.name()) + dot + manifest.version();
  text += u'\n' + manifest.id();
  if (official) text += dot + QCoreApplication::translate("PluginInstall", "Official");
  text += QStringLiteral("\n\n") + installDescription(controller, manifest, official);
  // The sentence would contradict an API 4 permission list, which may include network access or
  // automation.
  if (manifest.api() <= 3)
    text += QStringLiteral("\n\n") +
            QCoreApplication::translate("PluginInstall", "No network, arbitrary file access, or background execution.");
  // A listed plugin is named by its version. Replacing without a listed one happens when the store
  // refused the id as a duplicate although the refreshed list does not show it.
  if (existing) {
    text += QStringLiteral("\n\n") +
            QCoreApplication::translate("PluginInstall", "Installed version: %1").arg(existing->manifest.version());
  } else if (replacing) {
    text += QStringLiteral("\n\n") +
            QCoreApplication::translate("PluginInstall", "Existing plugin data with this ID will be replaced.");
  }
  return text;
}

// Shows `spec` as a sheet on `window`, or application-modal without one,
// and hands the chosen button to `chosen` on the main thread.
void askInstallQuestion(platform::SceneWindow* window, const platform::AlertSpec& spec,
                        std::function<void(int button)> chosen) {
  if (window) {
    platform::Dialogs::shared().beginAlert(window, spec, std::move(chosen));
    return;
  }
  // Without a window the answer is handled before this function returns, so callers should have
  // nothing left to do after the call.
  chosen(platform::Dialogs::shared().runAlert(spec));
}

}  // namespace

// Only asks for a folder; checking it is left to loadPackage. The key window may be null, and then
// the later questions are application-modal.
void PluginController::installPlugin() {
  platform::OpenPanelSpec spec;
  spec.title = QCoreApplication::translate("PluginInstall", "Install Plugin\u2026");
  spec.message = QCoreApplication::translate("PluginInstall", "Choose a valid .norvelplug folder.");
  spec.prompt = QCoreApplication::translate("PluginInstall", "Choose Plugin");
  spec.canChooseFiles = false;
  spec.canChooseDirectories = true;
  spec.allowsMultipleSelection = false;
  platform::SceneWindow* key = platform::WindowEnvironment::shared().keyWindow();
  platform::Dialogs::shared().beginOpenPanel(
      key, spec, [controller = QPointer(this), window = QPointer(key)](const QStringList& paths) {
        // An empty list means that nothing was chosen, and it ends here without a message.
        if (paths.isEmpty()) return;
        const QUrl folder = QUrl::fromLocalFile(paths.first());
        // Loading waits for a later turn of the main loop, so the panel's callback has returned
        // before another dialog opens. The controller is tested there, as it may be gone by then.
        platform::Scheduler::mainAsync([controller, window, folder] {
          if (controller) controller->loadPackage(folder, window.data());
        });
      });
}

void PluginController::loadPackage(const QUrl& folder, platform::SceneWindow* window) {
  std::optional<PluginPackage> package;
  try {
    // Thrown inside the try so that a wrong folder name ends in the same message as a package that
    // fails to load.
    if (!isPackageFolderName(folder)) throw PluginKitError(plugincode::invalidPath, QString(), QString());
    package = PluginPackage::load(folder);
  } catch (const PluginKitError& error) {
    // Only a wrong API version gets a sentence of its own; every other failure leaves package
    // empty and falls through to the common message.
    if (error.code() == plugincode::incompatibleApi) {
      showError(std::current_exception(), window);
      return;
    }
  } catch (...) {
  }
  if (!package) {
    const QString invalid = QCoreApplication::translate("PluginInstall", "Choose a valid .norvelplug folder.");
    setStatus(invalid);
    showMessage(invalid, window);
    return;
  }
  confirmInstall(*package, window, false);
}

// Decides whether the package may be installed and asks the user; nothing is written to the store
// until install runs. The installed callback is passed along and runs only after a successful
// install, not after a refusal, a cancel or an already installed release.
void PluginController::confirmInstall(const PluginPackage& package, platform::SceneWindow* window, bool replacing,
                                      std::function<void()> installed) {
  const PluginManifest& manifest = package.manifest();
  // Approval looks at the manifest and the content hash together, so a package that merely uses an
  // official id does not count as official.
  const std::optional<OfficialPlugin> official = OfficialPlugin::approved(manifest, package.contentHash());
  // Official ids and the WebAssembly runtime belong to approved releases alone.
  if (!official && (OfficialPlugin::forID(manifest.id()) || manifest.runtime())) {
    showError(installError(QLatin1StringView("unapproved-official-plugin")), window);
    return;
  }
  if (!store_) {
    showMessage(QCoreApplication::translate("PluginInstall", "Plugin storage is unavailable."), window);
    return;
  }
  // The store is read again before installed_ is refreshed from it; in the other order the search
  // below would work on the old list.
  store_->reload();
  refreshInstalled();
  std::optional<InstalledPlugin> existing;
  const QList<InstalledPlugin>& listed = installed_.peek();
  if (const auto found =
          std::find_if(listed.begin(), listed.end(),
                       [&manifest](const InstalledPlugin& plugin) { return plugin.manifest.id() == manifest.id(); });
      found != listed.end())
    existing = *found;
  // The same hash means the same content, so there is nothing to replace and no question to ask.
  if (official && existing && existing->contentHash == package.contentHash()) {
    setStatus(QCoreApplication::translate("PluginInstall", "This official plugin is already installed."));
    return;
  }

  // From here on replaces stands for both cases, and the store is told to replace only after the
  // user has read so in the question.
  const bool replaces = replacing || existing.has_value();
  platform::AlertSpec spec;
  spec.messageText = replaces ? QCoreApplication::translate("PluginInstall", "Replace Plugin?")
                              : QCoreApplication::translate("PluginInstall", "Install Plugin?");
  spec.informativeText = installConfirmation(*this, package, official, existing, replaces);
  spec.buttons = {replaces ? QCoreApplication::translate("PluginInstall", "Replace")
                           : QCoreApplication::translate("PluginInstall", "Install"),
                  QCoreApplication::translate("PluginInstall", "Cancel")};
  // Index 1 is Cancel in the list above. Only index 0 goes on to install, so the order of the
  // buttons must match both.
  spec.escapeButton = 1;
  // The package is captured by value because the caller's object may be gone when the sheet is
  // answered.
  askInstallQuestion(window, spec,
                     [controller = QPointer(this), window = QPointer(window), package, replaces,
                      installed = std::move(installed)](int button) {
                       if (button == 0 && controller) controller->install(package, replaces, window.data(), installed);
                     });
}

void PluginController::install(const PluginPackage& package, bool replacing, platform::SceneWindow* window,
                               std::function<void()> installed) {
  // Ends the current run before the store changes the plugin it may belong to.
  cancel();
  // Tested here as well as in confirmInstall, since time passes while the question is open.
  if (!store_) {
    showMessage(QCoreApplication::translate("PluginInstall", "Plugin storage is unavailable."), window);
    return;
  }
  try {
    store_->install(package, replacing);
  } catch (const PluginKitError& error) {
    // The id is installed or held by a damaged record: ask to replace it.
    if (error.code() == plugincode::duplicateId && !replacing) {
      // Asked at most once more: the second round comes back with replacing set, so a further
      // duplicate error is shown and not asked about again.
      confirmInstall(package, window, true, std::move(installed));
      return;
    }
    showError(std::current_exception(), window);
    return;
  } catch (...) {
    showError(std::current_exception(), window);
    return;
  }
  setStatus(QCoreApplication::translate("PluginInstall", "Plugin installed."));
  pluginsDidChange();
  if (installed) installed();
}

// Looks for a plugins folder that holds this package's manifest.json and returns the package
// folder inside it, or nothing if there is none. Contents are not checked here;
// offerOfficialPlugin does that.
std::optional<QUrl> PluginController::shippedPackage(const OfficialPlugin& plugin) {
  const QString name = plugin.packageFolderName();
  const std::optional<QString> plugins =
      platform::Resources::folderHolding(QStringLiteral("plugins"), name + QStringLiteral("/manifest.json"));
  if (!plugins) return std::nullopt;
  return QUrl::fromLocalFile(QDir(*plugins).filePath(name));
}

// Offers a shipped plugin for installation and, once installed, runs it for the editor and source
// that asked for it. The editor is held weakly and the window through a QPointer, as either may
// close while the question is open.
void PluginController::offerOfficialPlugin(const OfficialPlugin& plugin, MarkdownEditorProxy* proxy, Source source) {
  platform::SceneWindow* key = platform::WindowEnvironment::shared().keyWindow();
  std::optional<PluginPackage> package;
  if (const std::optional<QUrl> folder = shippedPackage(plugin)) {
    try {
      package = PluginPackage::load(*folder);
    } catch (...) {
    }
  }
  // A shipped package that cannot be read or is not the approved release
  // is a damaged installation: the same answer as a damaged official plugin.
  const std::optional<OfficialPlugin> official =
      package ? OfficialPlugin::approved(package->manifest(), package->contentHash()) : std::nullopt;
  // An empty optional never equals a plugin, so this one test covers a missing folder, a failed
  // load, an unapproved package and an approved package of some other plugin.
  if (official != plugin) {
    showError(installError(QLatin1StringView("unapproved-official-plugin")), key);
    return;
  }
  std::weak_ptr<MarkdownEditorProxy* const> editor;
  if (proxy) editor = proxy->weakReference();
  const auto check = [controller = QPointer(this), editor, hadEditor = proxy != nullptr, id = plugin.id(),
                      source = std::move(source)] {
    if (!controller) return;
    const std::shared_ptr<MarkdownEditorProxy* const> held = editor.lock();
    // hadEditor separates a command started without an editor, which may still run, from one whose
    // editor has closed, which is dropped.
    if (hadEditor && !held) return;
    // Searches the list again after the install, so the run uses the record as now installed and
    // not the package that was offered.
    for (const InstalledPlugin& installed : controller->installed()) {
      if (installed.manifest.id() != id) continue;
      controller->run(installed, held ? *held : nullptr, source);
      return;
    }
  };
  confirmInstall(*package, key, false, [check, window = QPointer(key)] {
    // The plugin starts only on the key window: wait for the window the
    // confirmation was a sheet of to be key again, and ask for it; a
    // change to any other window leaves the run to the user.
    platform::WindowEnvironment& windows = platform::WindowEnvironment::shared();
    const platform::KeyWindowChange now = windows.currentKeyWindowChange();
    // Runs at once if the window is gone or is already key without a sheet; otherwise the run
    // waits for the next change of key window.
    if (!window || (now.window == window.data() && !now.sheetParent)) {
      check();
      return;
    }
    // The handler has to disconnect itself, but its connection exists only after connect returns.
    // The shared holder lets the lambda capture the place first and read the connection later.
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = QObject::connect(&windows, &platform::WindowEnvironment::windowBecameKey, window,
                                [check, window, waiting](const platform::KeyWindowChange& change) {
                                  // No key window, or a sheet of the awaited window, is a passing
                                  // state, so the wait goes on.
                                  if (!change.window || change.sheetParent == window) return;
                                  // Any other change ends the wait before its window is compared,
                                  // so the plugin starts at most once and not at some later return
                                  // to this window.
                                  QObject::disconnect(*waiting);
                                  if (change.window == window.data()) check();
                                });
    // Comes after connect, so a key change raised during this call is not missed.
    window->makeKeyAndOrderFront();
  });
}

// Cancels the current run before switching the plugin. If the store throws, the error is shown and
// neither the list nor the status is touched.
void PluginController::setEnabled(const InstalledPlugin& plugin, bool enabled) {
  cancel();
  if (store_) {
    try {
      store_->setEnabled(plugin.manifest.id(), enabled);
    } catch (...) {
      showError(std::current_exception());
      return;
    }
  }
  pluginsDidChange();
  // Clears the status last, so no earlier message stays beside the new state.
  setStatus(QString());
}

void PluginController::confirmUninstall(const InstalledPlugin& plugin) {
  platform::SceneWindow* key = platform::WindowEnvironment::shared().keyWindow();
  // The stored hash is checked again, so the official title appears only for a plugin whose
  // content is still an approved release.
  const std::optional<OfficialPlugin> official = OfficialPlugin::approved(plugin.manifest, plugin.contentHash);
  platform::AlertSpec spec;
  spec.messageText = QCoreApplication::translate("PluginInstall", "Uninstall Plugin?");
  spec.informativeText =
      (official ? official->title() : plugin.manifest.name()) + QStringLiteral("\n\n") +
      QCoreApplication::translate("PluginInstall", "Your documents and the original plugin package will be kept.");
  spec.buttons = {QCoreApplication::translate("PluginInstall", "Uninstall"),
                  QCoreApplication::translate("PluginInstall", "Cancel")};
  spec.escapeButton = 1;
  // The plugin record is copied into the callback, since the list it came from may change while
  // the question is open. As with installing, only button 0 acts.
  askInstallQuestion(key, spec, [controller = QPointer(this), window = QPointer(key), plugin](int button) {
    if (button == 0 && controller) controller->uninstall(plugin, window.data());
  });
}

// Follows the order of setEnabled: cancel, change the store, then refresh. A store error returns
// early, so the success message is not shown for it.
void PluginController::uninstall(const InstalledPlugin& plugin, platform::SceneWindow* window) {
  cancel();
  if (store_) {
    try {
      store_->uninstall(plugin.manifest.id());
    } catch (...) {
      showError(std::current_exception(), window);
      return;
    }
  }
  pluginsDidChange();
  setStatus(QCoreApplication::translate("PluginInstall", "Plugin uninstalled."));
}

}  // namespace nv
