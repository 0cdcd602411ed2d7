// SPDX-License-Identifier: GPL-3.0-or-later
// Every key sequence the menu command table binds, in every window kind: none
// is bound twice in one window, and none is one that a plugin would be
// granted, so an installed plugin's shortcut never meets one of ours.
#include <QAction>
#include <QMap>
#include <QShortcut>

#include "App/shell/AppDocumentController.h"
#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/plugins/PluginShortcutConflict.h"
#include "Platform/window/KeyEquivalent.h"
#include "tests/App/app/NorvelApplicationFixture.h"

namespace nv::testing {
namespace {

using ShortcutModifier = PluginContributions::Shortcut::Modifier;

// Key sequence → the titles of what binds it, over the window-wide actions
// and shortcuts of `window`'s frame, alternates included.
QMap<QString, QStringList> boundKeySequences(const platform::SceneWindow& window) {
  QMap<QString, QStringList> bound;
  const auto record = [&](const QList<QKeySequence>& sequences, const QString& title) {
    for (const QKeySequence& sequence : sequences) {
      if (!sequence.isEmpty()) bound[sequence.toString(QKeySequence::PortableText)].append(title);
    }
  };
  for (QAction* action : window.frame()->findChildren<QAction*>()) {
    if (action->shortcutContext() == Qt::WidgetShortcut) continue;
    record(action->shortcuts(), action->text());
  }
  for (QShortcut* shortcut : window.frame()->findChildren<QShortcut*>()) {
    if (shortcut->context() == Qt::WidgetShortcut) continue;
    record(shortcut->keys(), shortcut->objectName());
  }
  return bound;
}

// Every shortcut a plugin manifest may ask for: a lowercase letter or digit
// with Command and Option or Control (or both), with or without Shift.
std::vector<PluginContributions::Shortcut> everyPluginShortcut() {
  const std::vector<std::vector<ShortcutModifier>> modifierLists{
      {ShortcutModifier::command, ShortcutModifier::option},
      {ShortcutModifier::command, ShortcutModifier::control},
      {ShortcutModifier::command, ShortcutModifier::control, ShortcutModifier::option}};
  std::vector<PluginContributions::Shortcut> shortcuts;
  const QString keys = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
  for (const QChar key : keys) {
    for (std::vector<ShortcutModifier> modifiers : modifierLists) {
      shortcuts.push_back(PluginContributions::Shortcut::make(key, modifiers));
      modifiers.push_back(ShortcutModifier::shift);
      shortcuts.push_back(PluginContributions::Shortcut::make(key, modifiers));
    }
  }
  return shortcuts;
}

QKeySequence pluginKeySequence(const PluginContributions::Shortcut& shortcut) {
  unsigned modifiers = 0;
  for (const ShortcutModifier modifier : shortcut.modifiers()) {
    switch (modifier) {
      case ShortcutModifier::command:
        modifiers |= unsigned(platform::KeyModifier::command);
        break;
      case ShortcutModifier::option:
        modifiers |= unsigned(platform::KeyModifier::option);
        break;
      case ShortcutModifier::shift:
        modifiers |= unsigned(platform::KeyModifier::shift);
        break;
      case ShortcutModifier::control:
        modifiers |= unsigned(platform::KeyModifier::control);
        break;
    }
  }
  const char16_t key = shortcut.key().at(0).toUpper().unicode();
  return platform::keySequence({Qt::Key(key), modifiers});
}

// The key sequences of the plugin shortcuts that the conflict rules grant
// (one plugin asking for each), with the id of the plugin that asked.
QMap<QString, QString> grantedPluginKeySequences() {
  std::vector<InstalledPlugin> plugins;
  int number = 0;
  for (const PluginContributions::Shortcut& shortcut : everyPluginShortcut()) {
    const QString id = QStringLiteral("com.example.p%1").arg(number++, 3, 10, QLatin1Char('0'));
    PluginManifest::Declaration declaration{.id = id, .version = "1.0.0", .name = id};
    declaration.ui = PluginForm::make({});
    declaration.permissions = std::vector{PluginManifest::Permission::editor};
    declaration.api = 4;
    declaration.contributions = PluginContributions::make(shortcut);
    plugins.push_back({.manifest = PluginManifest::make(declaration), .enabled = true});
  }
  const std::map<QString, PluginShortcutConflict> refused = PluginShortcutConflict::resolve(plugins);
  QMap<QString, QString> granted;
  for (const InstalledPlugin& plugin : plugins) {
    if (refused.contains(plugin.manifest.id())) continue;
    const QKeySequence sequence = pluginKeySequence(*plugin.manifest.contributions()->shortcut());
    granted.insert(sequence.toString(QKeySequence::PortableText), plugin.manifest.id());
  }
  return granted;
}

TEST_F(NorvelApplicationTest, NoKeySequenceIsBoundTwiceInAnyWindowKindNorGrantedToAPlugin) {
  NorvelApp& app = start({makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")})});
  const auto entry = waitForWorkspace(makeFolder(QStringLiteral("Notes"), {}));
  ASSERT_TRUE(entry);
  AppDocument* document = app.documents().newDocument();
  ASSERT_TRUE(document && !document->windows().isEmpty());
  app.openWindow(NorvelApp::settingsScene());
  app.openWindow(NorvelApp::pluginsScene());
  ASSERT_TRUE(app.settingsWindow() && app.pluginsWindow());

  const QMap<QString, QString> granted = grantedPluginKeySequences();
  ASSERT_FALSE(granted.isEmpty());
  const std::pair<const char*, platform::SceneWindow*> kinds[] = {{"workspace", entry->window},
                                                                  {"document", document->windows().first()},
                                                                  {"settings", app.settingsWindow()},
                                                                  {"plugins", app.pluginsWindow()}};
  for (const auto& [kind, window] : kinds) {
    SCOPED_TRACE(kind);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(testwait::until([&] { return window->isKeyWindow(); }));
    app.commands().evaluate();
    const QMap<QString, QStringList> bound = boundKeySequences(*window);
    EXPECT_GT(bound.size(), 10);
    for (auto it = bound.cbegin(); it != bound.cend(); ++it) {
      EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << " binds " << it.value().join(", ").toStdString();
      EXPECT_FALSE(granted.contains(it.key()))
          << it.key().toStdString() << " (" << it.value().join(", ").toStdString() << ") would be granted to a plugin";
    }
  }
}

}  // namespace
}  // namespace nv::testing
