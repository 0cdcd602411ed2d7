// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/PluginCommands.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <map>

#include "App/plugincontrol/MarkdownCheckController.h"
#include "App/plugincontrol/OfficialPlugin.h"
#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginController.h"
#include "App/pluginpanels/PluginAutomations.h"
#include "Editor/plugins/PluginShortcutConflict.h"

namespace nv {

namespace {

using platform::CommandItem;
using platform::CommandPlace;

// A plugin's text as a menu shows it: an ampersand is a character, not the
// mark of a mnemonic.
QString literalMenuTitle(QString text) { return text.replace(u'&', QStringLiteral("&&")); }

// Titles compared as a reader would tell them apart.
QString titleKey(const QString& title) { return title.normalized(QString::NormalizationForm_KC).toCaseFolded(); }

}  // namespace

// Fills the gaps that have a default, so later code uses those members unchecked. The automations
// pointer must be settled before the cancelAutomation closure copies it. document, openWindow,
// hasEditableDocument and workspaceRoot get no default and are tested where they are used; without
// the first or the third, no plugin can be run from the menu.
PluginCommands::PluginCommands(Inputs inputs) : inputs_(std::move(inputs)) {
  if (!inputs_.plugins) inputs_.plugins = &PluginController::shared();
  if (!inputs_.commands) inputs_.commands = &PluginCommandGate::shared();
  if (!inputs_.automations) inputs_.automations = &PluginAutomations::shared();
  if (!inputs_.cancelMarkdownCheck) inputs_.cancelMarkdownCheck = [] { MarkdownCheckController::shared().cancel(); };
  if (!inputs_.cancelAutomation) {
    inputs_.cancelAutomation = [automations = inputs_.automations] { automations->cancelActive(); };
  }
  if (!inputs_.officialShipped) {
    inputs_.officialShipped = [](const OfficialPlugin& plugin) {
      return PluginController::shippedPackage(plugin).has_value();
    };
  }
}

std::optional<PluginCommands::Document> PluginCommands::document() const {
  return inputs_.document ? inputs_.document() : std::nullopt;
}

// Asked by each plugin item rather than stored at build time, so the answer follows the focused
// window and the gate. A held gate disables the items because its begin would refuse a second
// command anyway.
bool PluginCommands::mayRun() const {
  const std::optional<Document> focused = document();
  return focused && focused->proxy && inputs_.hasEditableDocument && inputs_.hasEditableDocument() &&
         !inputs_.commands->isHeld();
}

void PluginCommands::cancelAll() {
  inputs_.plugins->cancel();
  inputs_.cancelMarkdownCheck();
  inputs_.cancelAutomation();
}

// Works in three passes: choose the enabled and the offered plugins, count their titles together
// with the menu's own, then add the items in menu order. The count must be complete before the
// first item is added, since a clash may come from a title further down.
void PluginCommands::build(platform::CommandItems& items) {
  PluginController& plugins = *inputs_.plugins;
  std::vector<InstalledPlugin> enabled;
  for (const InstalledPlugin& plugin : plugins.visiblePlugins()) {
    if (plugin.enabled) enabled.push_back(plugin);
  }
  // Only enabled plugins take part, so a disabled one cannot cost another its shortcut.
  const std::map<QString, PluginShortcutConflict> conflicts = PluginShortcutConflict::resolve(enabled);

  // Until an official plugin is installed (enabled or not), its command
  // offers the shipped one; a disabled or damaged one is the user's to mend.
  const QList<InstalledPlugin>& installed = plugins.installed();
  std::vector<OfficialPlugin> offered;
  for (const OfficialPlugin& official : OfficialPlugin::all()) {
    // Compares ids alone: an installed copy that is not approved still stops the offer. The
    // package lookup comes second, so it is skipped for installed ones.
    if (std::none_of(installed.begin(), installed.end(),
                     [&official](const InstalledPlugin& plugin) { return plugin.manifest.id() == official.id(); }) &&
        inputs_.officialShipped(official))
      offered.push_back(official);
  }

  // No two commands look alike: a plugin that is not official whose name is
  // another command's is shown with its id.
  std::vector<QString> titles;
  // Keys are folded titles. Two unofficial plugins named "Word Count" and "word count" share a key
  // with count 2, so both show their ids; an official plugin in a clash keeps its plain title.
  std::map<QString, int> uses;
  for (const InstalledPlugin& plugin : enabled) {
    const std::optional<OfficialPlugin> official = OfficialPlugin::approved(plugin.manifest, plugin.contentHash);
    titles.push_back(official ? official->menuTitle() : literalMenuTitle(plugin.manifest.name()));
    ++uses[titleKey(titles.back())];
  }
  for (const OfficialPlugin& official : offered) ++uses[titleKey(official.menuTitle())];
  // Counted even while not shown, so a plugin's title does not change when one of them appears.
  // The folding turns the ellipsis character into three dots, so a plugin named "manage
  // plugins..." also reaches 2 and shows its id.
  for (const char* own :
       {"No Enabled Plugins", "Cancel Plugin Command", "Manage Plugins…", "Read-Only Workspace Automations"})
    ++uses[titleKey(QCoreApplication::translate("PluginCommands", own))];

  for (std::size_t index = 0; index < enabled.size(); ++index) {
    const InstalledPlugin& plugin = enabled[index];
    const PluginManifest& manifest = plugin.manifest;
    const std::optional<OfficialPlugin> official = OfficialPlugin::approved(manifest, plugin.contentHash);
    QString title = titles[index];
    // Both arguments go into one arg call: a plugin name that contains "%2" is then left as it is,
    // where chained calls would put the id inside it.
    if (!official && uses[titleKey(title)] > 1)
      title = QCoreApplication::translate("PluginCommands", "%1 (%2)").arg(title, manifest.id());
    QKeySequence shortcut;
    const std::optional<PluginContributions>& contributions = manifest.contributions();
    // A plugin listed in conflicts keeps its menu item and loses only the shortcut.
    if (!conflicts.contains(manifest.id()) && contributions && contributions->shortcut()) {
      if (const auto equivalent = keyEquivalent(*contributions->shortcut())) {
        shortcut = platform::keySequence(*equivalent);
      }
    }
    // The closures copy the plugin because enabled ends with this call, and look up the document
    // when the item is chosen, so the command acts on the window focused then.
    items.add(CommandPlace::plugins, CommandItem::action(
                                         title, shortcut, [this] { return mayRun(); },
                                         [this, plugin] {
                                           const std::optional<Document> focused = document();
                                           inputs_.plugins->run(
                                               plugin, focused ? focused->proxy : nullptr,
                                               focused ? focused->pluginSource : PluginController::Source());
                                         }));
  }
  for (const OfficialPlugin& official : offered) {
    items.add(CommandPlace::plugins, CommandItem::action(
                                         official.menuTitle(), {}, [this] { return mayRun(); },
                                         [this, official] {
                                           const std::optional<Document> focused = document();
                                           inputs_.plugins->offerOfficialPlugin(
                                               official, focused ? focused->proxy : nullptr,
                                               focused ? focused->pluginSource : PluginController::Source());
                                         }));
  }
  if (enabled.empty() && offered.empty()) {
    items.add(CommandPlace::plugins, CommandItem::action(
                                         QCoreApplication::translate("PluginCommands", "No Enabled Plugins"), {},
                                         [] { return false; }, [] {}));
  }
  items.add(CommandPlace::plugins, CommandItem::separator());

  const std::optional<Document> focused = document();
  // Without a proxy there is no root, and the whole automations submenu is left out.
  const std::optional<QString> root =
      focused && focused->proxy && inputs_.workspaceRoot ? inputs_.workspaceRoot(*focused->proxy) : std::nullopt;
  if (root) {
    QList<CommandItem> grants;
    PluginAutomations* automations = inputs_.automations;
    for (const InstalledPlugin& plugin : enabled) {
      if (!plugin.manifest.allows(PluginManifest::Permission::automation)) continue;
      // A grant belongs to a plugin and a root together, so both are copied into the closures. The
      // state is read again at the click: the toggle flips the present grant, not the one seen at
      // build time.
      grants.append(CommandItem::toggle(
          literalMenuTitle(plugin.manifest.name()), {}, {},
          [automations, plugin, root = *root] { return automations->isGranted(plugin, root); },
          [automations, plugin, root = *root] {
            automations->setGranted(plugin, root, !automations->isGranted(plugin, root));
          }));
    }
    if (!grants.isEmpty()) {
      items.add(CommandPlace::plugins,
                CommandItem::submenu(QCoreApplication::translate("PluginCommands", "Read-Only Workspace Automations"),
                                     std::move(grants)));
    }
  }

  // Usable only while the gate is held, the opposite of the plugin items, which mayRun then
  // disables.
  items.add(CommandPlace::plugins, CommandItem::action(
                                       QCoreApplication::translate("PluginCommands", "Cancel Plugin Command"), {},
                                       [gate = inputs_.commands] { return gate->isHeld(); }, [this] { cancelAll(); }));
  items.add(CommandPlace::plugins,
            CommandItem::action(QCoreApplication::translate("PluginCommands", "Manage Plugins…"), {}, {}, [this] {
              if (inputs_.openWindow) inputs_.openWindow(QStringLiteral("plugins"), {});
            }));
}

// Qt numbers the Latin letter keys by their upper-case code points, so "k" becomes U+004B, which
// is Qt::Key_K.
std::optional<platform::KeyEquivalent> PluginCommands::keyEquivalent(
    const QString& key, const std::vector<PluginContributions::Shortcut::Modifier>& modifiers) {
  if (key.isEmpty()) return std::nullopt;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, key);
  const qsizetype end = graphemes.toNextBoundary();
  // toNextBoundary answers -1 when it finds no boundary; one UTF-16 unit is taken then.
  const QString first = key.left(end > 0 ? end : 1);
  // Only the first code point of the grapheme counts: "e" followed by a combining acute gives E,
  // without the accent.
  const char32_t character = QChar::toUpper(first.toUcs4().value(0));
  platform::KeyEquivalent equivalent{Qt::Key(character), 0};
  using Modifier = PluginContributions::Shortcut::Modifier;
  // Flags are combined with OR, so a modifier listed twice changes nothing.
  for (const Modifier modifier : modifiers) {
    switch (modifier) {
      case Modifier::command:
        equivalent.modifiers |= unsigned(platform::KeyModifier::command);
        break;
      case Modifier::option:
        equivalent.modifiers |= unsigned(platform::KeyModifier::option);
        break;
      case Modifier::shift:
        equivalent.modifiers |= unsigned(platform::KeyModifier::shift);
        break;
      case Modifier::control:
        equivalent.modifiers |= unsigned(platform::KeyModifier::control);
        break;
    }
  }
  return equivalent;
}

std::optional<platform::KeyEquivalent> PluginCommands::keyEquivalent(const PluginContributions::Shortcut& shortcut) {
  return keyEquivalent(shortcut.key(), shortcut.modifiers());
}

}  // namespace nv
