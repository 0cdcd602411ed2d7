// SPDX-License-Identifier: GPL-3.0-or-later
// The Plugins menu as the command table builds it: the items of enabled,
// visible plugins with their titles and key equivalents (none for a
// refused shortcut, handed on when the keeper is disabled), when they may
// run, what choosing them passes to the controller, the automations
// submenu of the focused workspace, "Cancel Plugin Command" and "Manage
// Plugins…", and the rebuild after the plugins, the gate or the grants
// change.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginCommands.h"
#include "App/plugincontrol/PluginController.h"
#include "Platform/async/ManualClock.h"
#include "Platform/window/CommandTable.h"
#include "tests/App/plugincontrol/ManagedPlugins.h"
#include "tests/App/pluginpanels/AutomationHostFake.h"
#include "tests/support/PluginTestHost.h"

namespace nv {
namespace {

using platform::CommandItem;
using Modifier = PluginContributions::Shortcut::Modifier;

// Runs PluginCommands against the shared PluginController, with fixture fields standing behind its
// inputs. A test changes focused, editable, root or shipped, or installs plugins in the
// controller, and then asks for the menu again. build() collects the items, describe() turns them
// into text lines that can be compared whole, and item() fetches one by title so that its handlers
// can be called. menu() and item() build afresh each time, so an item kept in a variable belongs
// to the build it was taken from. What the commands do outwards is recorded in opened and cancels.
class PluginCommandsTest : public testing::PluginTestHost {
 protected:
  void SetUp() override {
    PluginTestHost::SetUp();
    // Done before the tests install anything: they rely on a package with approvedHash() getting
    // an item and one with another hash getting none.
    testing::approveOfficialPlugins();
    PluginCommands::Inputs inputs;
    // The lambdas capture the fixture and read its fields when called, so assigning focused later
    // takes effect without making a new PluginCommands.
    inputs.document = [this] { return focused; };
    inputs.openWindow = [this](const QString& scene, const std::any&) { opened.append(scene); };
    inputs.hasEditableDocument = [this] { return editable; };
    // An unset root stands for a document outside any workspace, which is how each test starts.
    inputs.workspaceRoot = [this](MarkdownEditorProxy&) { return root; };
    inputs.commands = &gate;
    inputs.automations = &automations;
    // The controller's status is noted at the moment of the call. The recorded text therefore
    // shows whether the controller had already been cancelled when the check's turn came.
    inputs.cancelMarkdownCheck = [this] {
      cancels.append(QStringLiteral("check after ") + PluginController::shared().status());
    };
    inputs.cancelAutomation = [this] { cancels.append(QStringLiteral("automation")); };
    inputs.officialShipped = [this](const OfficialPlugin& plugin) { return shipped.contains(plugin.id()); };
    commands = std::make_unique<PluginCommands>(std::move(inputs));
  }
  void TearDown() override {
    // The commands hold pointers to gate and automations and lambdas over this fixture, so they go
    // first, while all of that and the host are still there.
    commands.reset();
    PluginTestHost::TearDown();
  }

  QList<CommandItem> build() const {
    platform::CommandItems items;
    commands->build(items);
    QList<CommandItem> built;
    // The place is checked here for each item, so a test that compares a menu also proves that
    // nothing was put into another menu.
    for (const auto& [place, item] : items.items()) {
      EXPECT_EQ(place, platform::CommandPlace::plugins);
      built.append(item);
    }
    return built;
  }
  // One line per item: title, keys and "on"/"off" ("[x]" for a checked
  // toggle); "---" for a separator; a submenu's items indented below it.
  static QStringList describe(const QList<CommandItem>& items, const QString& indent = {}) {
    QStringList lines;
    for (const CommandItem& item : items) {
      if (item.kind == CommandItem::Kind::separator) {
        lines.append(indent + QStringLiteral("---"));
        continue;
      }
      QString line = indent + item.title;
      if (!item.shortcut.isEmpty()) line += u' ' + item.shortcut.toString(QKeySequence::PortableText);
      // An item without an isEnabled handler counts as on, and one without isChecked as unchecked,
      // so the handlers must be tested for presence before they are called.
      line += (!item.isEnabled || item.isEnabled()) ? QStringLiteral(" on") : QStringLiteral(" off");
      if (item.isChecked && item.isChecked()) line += QStringLiteral(" [x]");
      lines.append(line);
      // The children follow their submenu's line with one more space of indent: an entry "tidy" of
      // a top-level submenu becomes " tidy on".
      if (item.kind == CommandItem::Kind::submenu) lines.append(describe(item.children, indent + u' '));
    }
    return lines;
  }
  QStringList menu() const { return describe(build()); }
  // Returns the first top-level item with exactly this title; entries of a submenu are reached
  // through children. A missing title records a failure without ending the test and yields a
  // default item.
  CommandItem item(const QString& title) const {
    for (const CommandItem& candidate : build()) {
      if (candidate.title == title) return candidate;
    }
    ADD_FAILURE() << "no item " << title.toStdString();
    return {};
  }

  // Members are initialized in the order declared: clock must come before gate, host before
  // automations, and proxy before focused, which takes its address.
  async::ManualClock clock{100};
  PluginCommandGate gate{clock, {[] { return false; }, [] {}}};
  std::shared_ptr<testing::AutomationHostFake> host = std::make_shared<testing::AutomationHostFake>();
  PluginAutomations automations{host};
  MarkdownEditorProxy proxy;
  // The starting document has an editor and a source of text, so plugin items are on unless a test
  // takes something away.
  std::optional<PluginCommands::Document> focused =
      PluginCommands::Document{&proxy, [] { return QStringLiteral("# Note\n"); }};
  bool editable = true;
  std::optional<QString> root;
  QStringList opened;
  QStringList cancels;
  // The ids of the official packages the installation ships.
  QStringList shipped;
  // Declared last, so that even without TearDown it would be destroyed before the gate and the
  // automations it points to.
  std::unique_ptr<PluginCommands> commands;
};

TEST_F(PluginCommandsTest, WithoutEnabledPluginsTheMenuSaysSoAndOffersOnlyTheWindow) {
  // With no plugin items a switched-off placeholder takes their place above the separator. Cancel
  // is off because the gate holds no command.
  const QStringList empty{QStringLiteral("No Enabled Plugins off"), QStringLiteral("---"),
                          QStringLiteral("Cancel Plugin Command off"), QStringLiteral("Manage Plugins… on")};
  EXPECT_EQ(menu(), empty);

  // Installed but switched off, even one that may automate a workspace in front.
  root = QStringLiteral("/notes");
  // The root and the timer trigger would give this plugin an entry in the automations submenu.
  // Being disabled must keep it out of both the submenu and the list of commands.
  InstalledPlugin automating = testing::automationPlugin(QStringLiteral("tidy"), {PluginHostEvent::Kind::timer});
  automating.enabled = false;
  PluginController::shared().setInstalled(
      {testing::shortcutPlugin(QStringLiteral("org.a"), QStringLiteral("Alpha"), QStringLiteral("j"),
                               {Modifier::command, Modifier::option}, false),
       automating});
  EXPECT_EQ(menu(), empty);

  // The item asks for the scene "plugins" through openWindow, which the fixture records instead of
  // opening a window.
  item(QStringLiteral("Manage Plugins…")).perform();
  EXPECT_EQ(opened, QStringList{QStringLiteral("plugins")});
}

TEST_F(PluginCommandsTest, EachShippedOfficialPluginIsOfferedUntilOneOfItsIdIsInstalled) {
  const QString check = QStringLiteral("app.norvel.markdown-check");
  const QString templates = QStringLiteral("app.norvel.quick-templates");
  const QString typography = QStringLiteral("app.norvel.chinese-typography");
  shipped = {check, templates, typography};
  const QStringList tail{QStringLiteral("---"), QStringLiteral("Cancel Plugin Command off"),
                         QStringLiteral("Manage Plugins… on")};
  // The order in which the offers are expected; the checks below keep it whenever some of them
  // drop out.
  const QStringList allOffered{QStringLiteral("Check Markdown… on"), QStringLiteral("Insert Template… on"),
                               QStringLiteral("Chinese Typography… on")};
  EXPECT_EQ(menu(), allOffered + tail);
  // A document is published but its editor is null, which differs from having no document at all.
  focused = PluginCommands::Document{nullptr, {}};
  for (const char* title : {"Check Markdown…", "Insert Template…", "Chinese Typography…"})
    EXPECT_FALSE(item(QString::fromUtf8(title)).isEnabled()) << title << ": no editor to run on";
  // An editor without a source function is enough for the items to be on; the menus expected below
  // depend on that.
  focused = PluginCommands::Document{&proxy, {}};

  // After the other plugins; each gone once a plugin of its id is installed,
  // switched off or failing approval alike.
  PluginController& controller = PluginController::shared();
  const InstalledPlugin alpha = testing::shortcutPlugin(QStringLiteral("org.a"), QStringLiteral("Alpha"),
                                                        QStringLiteral("j"), {Modifier::command, Modifier::option});
  controller.setInstalled({alpha});
  EXPECT_EQ(menu(), QStringList{QStringLiteral("Alpha Ctrl+Alt+J on")} + allOffered + tail);
  InstalledPlugin off = testing::officialPlugin(check, QStringLiteral("1.1.0"), testing::approvedHash());
  off.enabled = false;
  // The hash of 64 times "c" is not the approved one, so this package gets no item of its own, yet
  // its id still withdraws the offer. With the disabled check doing the same, one of three offers
  // is left.
  const InstalledPlugin unapproved = testing::officialPlugin(templates, QStringLiteral("1.0.0"), QString(64, u'c'));
  controller.setInstalled({off, unapproved});
  EXPECT_EQ(menu(), QStringList{QStringLiteral("Chinese Typography… on")} + tail);
  const InstalledPlugin installedTypography =
      testing::officialPlugin(typography, QStringLiteral("1.0.0"), testing::approvedHash());
  controller.setInstalled({installedTypography});
  // Typography moves from last to first although its title stays the same: installed plugins are
  // listed before the offers, and its own offer is gone.
  EXPECT_EQ(menu(), (QStringList{QStringLiteral("Chinese Typography… on"), QStringLiteral("Check Markdown… on"),
                                 QStringLiteral("Insert Template… on")}) +
                        tail)
      << "the installed one runs; the others are offered";

  // The list is emptied first, so that what follows depends on shipped alone.
  controller.setInstalled({});
  // An installation without a package offers nothing for it.
  shipped = {templates};
  EXPECT_EQ(menu(), QStringList{QStringLiteral("Insert Template… on")} + tail);
  shipped.clear();
  // Nothing installed and nothing shipped brings the placeholder back.
  EXPECT_EQ(menu(), QStringList{QStringLiteral("No Enabled Plugins off")} + tail);
}

TEST_F(PluginCommandsTest, ItemsCarryTheirTitlesAndOnlyUnrefusedShortcuts) {
  PluginController& controller = PluginController::shared();
  // Beta is listed before Alpha and names the same modifiers in the other order. So the test shows
  // that the order of modifiers does not make two shortcuts different, and that the place in this
  // list does not decide who keeps one.
  const QList<InstalledPlugin> installed{
      testing::shortcutPlugin(QStringLiteral("org.b"), QStringLiteral("Beta"), QStringLiteral("j"),
                              {Modifier::option, Modifier::command}),
      testing::shortcutPlugin(QStringLiteral("org.a"), QStringLiteral("Alpha"), QStringLiteral("j"),
                              {Modifier::command, Modifier::option}),
      testing::shortcutPlugin(QStringLiteral("org.k"), QStringLiteral("Kappa & Co"), QStringLiteral("k"),
                              {Modifier::command, Modifier::option}),
      testing::shortcutPlugin(QStringLiteral("org.off"), QStringLiteral("Off"), QStringLiteral("q"),
                              {Modifier::command, Modifier::control}, false),
      testing::officialPlugin(QStringLiteral("app.norvel.markdown-check"), QStringLiteral("1.1.0"),
                              testing::approvedHash()),
      testing::officialPlugin(QStringLiteral("app.norvel.chinese-typography"), QStringLiteral("1.0.0"),
                              QString(64, u'b')),
  };
  controller.setInstalled(installed);
  // Items keep the order of the installed list, so Beta stays first though it loses its key. The
  // doubled ampersand is how Qt shows a literal one in a menu title; a single one would mark the
  // next character as the mnemonic.
  EXPECT_EQ(menu(),
            (QStringList{QStringLiteral("Beta on"), QStringLiteral("Alpha Ctrl+Alt+J on"),
                         QStringLiteral("Kappa && Co on"), QStringLiteral("Check Markdown… on"), QStringLiteral("---"),
                         QStringLiteral("Cancel Plugin Command off"), QStringLiteral("Manage Plugins… on")}))
      << "Alpha sorts first and keeps J; K is the editor's own; an ampersand is no mnemonic; the look-alike and "
         "the disabled plugin have none";

  // Alpha switched off: Beta's shortcut is free at the next build.
  QList<InstalledPlugin> changed = installed;
  // Index 1 is Alpha. Only the copy is changed, so installed keeps its values.
  changed[1].enabled = false;
  controller.setInstalled(changed);
  EXPECT_EQ(menu().first(), QStringLiteral("Beta Ctrl+Alt+J on"));
  EXPECT_FALSE(menu().join(u'|').contains(QStringLiteral("Alpha")));
}

// A plugin named as another command would be a second entry no one can tell
// from the first: every such plugin that is not official shows its id.
TEST_F(PluginCommandsTest, APluginNamedAsAnotherCommandShowsItsId) {
  // The names go through fromUtf8 because some end in "…", which is not ASCII; the ids are plain
  // Latin-1.
  const auto named = [](const char* id, const char* name) {
    return testing::managedPlugin({.id = QString::fromLatin1(id),
                                   .version = QStringLiteral("1.0.0"),
                                   .name = QString::fromUtf8(name),
                                   .ui = PluginForm::make({})});
  };
  shipped = {QStringLiteral("app.norvel.markdown-check")};
  // Three kinds of clash and one plugin without any: the title of an offered official plugin, a
  // fixed item's title in other letter case, two plugins sharing a name, and "Solo", which must
  // stay without an id.
  PluginController::shared().setInstalled({named("org.x", "Check Markdown…"), named("org.y", "manage plugins…"),
                                           named("org.t1", "Twin"), named("org.t2", "Twin"),
                                           named("org.solo", "Solo")});
  // The comparison ignores case but the title keeps the plugin's own spelling: "manage plugins…"
  // becomes "manage plugins… (org.y)". Both twins carry their id, not just the second.
  EXPECT_EQ(menu(),
            (QStringList{QStringLiteral("Check Markdown… (org.x) on"), QStringLiteral("manage plugins… (org.y) on"),
                         QStringLiteral("Twin (org.t1) on"), QStringLiteral("Twin (org.t2) on"),
                         QStringLiteral("Solo on"), QStringLiteral("Check Markdown… on"), QStringLiteral("---"),
                         QStringLiteral("Cancel Plugin Command off"), QStringLiteral("Manage Plugins… on")}));

  // The official check keeps its title beside a user plugin of the same name.
  PluginController::shared().setInstalled(
      {named("org.x", "Check Markdown…"), testing::officialPlugin(QStringLiteral("app.norvel.markdown-check"),
                                                                  QStringLiteral("1.1.0"), testing::approvedHash())});
  // Here the official plugin is installed, no longer merely offered, and the clash is still
  // settled by marking the other one.
  EXPECT_EQ(menu().mid(0, 2),
            (QStringList{QStringLiteral("Check Markdown… (org.x) on"), QStringLiteral("Check Markdown… on")}));
}

TEST_F(PluginCommandsTest, PluginItemsRunOnlyOnAnEditableFocusedDocumentWhileNoCommandRuns) {
  const InstalledPlugin alpha = testing::shortcutPlugin(QStringLiteral("org.a"), QStringLiteral("Alpha"),
                                                        QStringLiteral("j"), {Modifier::command, Modifier::option});
  PluginController& controller = PluginController::shared();
  controller.setInstalled({alpha});
  // Each call builds the menu again and asks the new item, so it sees the fields as they are at
  // that moment.
  const auto alphaOn = [&] { return item(QStringLiteral("Alpha")).isEnabled(); };
  EXPECT_TRUE(alphaOn());

  focused = std::nullopt;
  EXPECT_FALSE(alphaOn()) << "no document published";
  focused = PluginCommands::Document{nullptr, {}};
  EXPECT_FALSE(alphaOn()) << "no editor";
  focused = PluginCommands::Document{&proxy, {}};
  editable = false;
  EXPECT_FALSE(alphaOn()) << "a workspace showing a preview";
  editable = true;
  const QUuid command = QUuid::createUuid();
  // While the gate holds a command the two states swap: the plugin's item goes off and Cancel goes
  // on. Manage Plugins… is unaffected.
  ASSERT_TRUE(gate.begin(command));
  EXPECT_EQ(menu(), (QStringList{QStringLiteral("Alpha Ctrl+Alt+J off"), QStringLiteral("---"),
                                 QStringLiteral("Cancel Plugin Command on"), QStringLiteral("Manage Plugins… on")}));
  gate.end(command);
  // The item is on again as soon as the command ends, without moving the clock.
  EXPECT_TRUE(alphaOn());

  // Chosen: the document is read again, so the window focused now is the one run on.
  std::vector<PluginController::RunRequest> runs;
  // The hook hands over the request the controller was given, so the test can look at its parts.
  controller.setRunHook([&](const PluginController::RunRequest& request) { runs.push_back(request); });
  // The handler is taken while the first document is focused and called after the focus moved. A
  // handler that had kept the document from the build would pass &proxy here instead of &other.
  const std::function<void()> choose = item(QStringLiteral("Alpha")).perform;
  MarkdownEditorProxy other;
  focused = PluginCommands::Document{&other, [] { return QStringLiteral("other text"); }};
  choose();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].plugin, alpha);
  EXPECT_EQ(runs[0].proxy, &other);
  ASSERT_TRUE(runs[0].source);
  // The request carries a function, not text, and calling it yields the text of the newly focused
  // document.
  EXPECT_EQ(runs[0].source(), QStringLiteral("other text"));
  // A run chosen from the menu has no host event, unlike one started by an automation's trigger.
  EXPECT_FALSE(runs[0].event.has_value());
}

TEST_F(PluginCommandsTest, CancelStopsTheCommandThenTheCheckThenTheAutomation) {
  PluginController& controller = PluginController::shared();
  const QUuid command = QUuid::createUuid();
  // The running state is set by hand under one id in both the controller and the gate. The gate
  // turns the Cancel item on; the controller's phase gives the cancel something to stop.
  controller.setRunningID(command);
  controller.setRunningName(QStringLiteral("Alpha"));
  controller.setPhase(PluginController::Phase::running);
  ASSERT_TRUE(gate.begin(command));
  const CommandItem cancel = item(QStringLiteral("Cancel Plugin Command"));
  ASSERT_TRUE(cancel.isEnabled());
  cancel.perform();
  // The status in the first entry already reads "Cancelling plugin…", which proves the controller
  // was told before the check. The automation comes last.
  EXPECT_EQ(cancels, (QStringList{QStringLiteral("check after Cancelling plugin…"), QStringLiteral("automation")}));
  // Cancelling leaves the controller in the stopping phase, as no run has reported its end here.
  EXPECT_EQ(controller.phase(), PluginController::Phase::stopping);
  gate.end(command);
}

TEST_F(PluginCommandsTest, TheAutomationsSubmenuGrantsAndWithdrawsForTheFocusedWorkspaceRoot) {
  const InstalledPlugin tidy = testing::automationPlugin(QStringLiteral("tidy"), {PluginHostEvent::Kind::timer});
  PluginController::shared().setInstalled({tidy});
  // The plugin can be run by hand as a command without a workspace; only its submenu entry needs a
  // root.
  EXPECT_EQ(menu(), (QStringList{QStringLiteral("tidy on"), QStringLiteral("---"),
                                 QStringLiteral("Cancel Plugin Command off"), QStringLiteral("Manage Plugins… on")}))
      << "a document outside any workspace";

  root = QStringLiteral("/work/notes");
  // The name appears twice: at the top as a command, and indented as the entry that grants the
  // automation. Without a grant the entry has no "[x]".
  const QStringList withSubmenu{QStringLiteral("tidy on"),
                                QStringLiteral("---"),
                                QStringLiteral("Read-Only Workspace Automations on"),
                                QStringLiteral(" tidy on"),
                                QStringLiteral("Cancel Plugin Command off"),
                                QStringLiteral("Manage Plugins… on")};
  EXPECT_EQ(menu(), withSubmenu);
  // Built anew on each call, so isChecked and perform come from a menu made after the last change.
  // If the submenu had no entries, value(0) would give a default item rather than read past the
  // end.
  const auto toggle = [&] { return item(QStringLiteral("Read-Only Workspace Automations")).children.value(0); };
  toggle().perform();
  EXPECT_TRUE(automations.isGranted(tidy, *root));
  // A grant belongs to one root: choosing the entry for /work/notes leaves /work/other without it.
  EXPECT_FALSE(automations.isGranted(tidy, QStringLiteral("/work/other")));
  EXPECT_TRUE(toggle().isChecked());
  toggle().perform();
  EXPECT_FALSE(automations.isGranted(tidy, *root));
  // The second choice withdrew the grant, so the menu is back to the unchecked entry.
  EXPECT_EQ(menu(), withSubmenu);

  // A plugin without the automation permission has no entry, and none means no submenu.
  PluginController::shared().setInstalled({testing::shortcutPlugin(
      QStringLiteral("org.a"), QStringLiteral("Alpha"), QStringLiteral("j"), {Modifier::command, Modifier::option})});
  EXPECT_FALSE(menu().join(u'|').contains(QStringLiteral("Automations")));
}

TEST_F(PluginCommandsTest, TheTableBuildsAgainWhenThePluginsTheGateOrTheGrantsChange) {
  const InstalledPlugin tidy = testing::automationPlugin(QStringLiteral("tidy"), {PluginHostEvent::Kind::timer});
  root = QStringLiteral("/work/notes");
  // The table owns a PluginCommands of its own, apart from the fixture's. Both are local to the
  // test and end before TearDown.
  platform::CommandTable table;
  // The inputs for opening windows and cancelling stay unset, since no item is chosen in this
  // test.
  PluginCommands::Inputs inputs;
  inputs.document = [this] { return focused; };
  inputs.hasEditableDocument = [] { return true; };
  inputs.workspaceRoot = [this](MarkdownEditorProxy&) { return root; };
  inputs.commands = &gate;
  inputs.automations = &automations;
  table.add(std::make_unique<PluginCommands>(std::move(inputs)));
  // Evaluates first and checks that nothing is pending, so a true answer can come from this change
  // alone and not from the one before it.
  const auto changes = [&](const std::function<void()>& change) {
    table.evaluate();
    EXPECT_FALSE(table.needsEvaluation());
    change();
    return table.needsEvaluation();
  };
  EXPECT_TRUE(changes([&] { PluginController::shared().setInstalled({tidy}); }));
  const QUuid command = QUuid::createUuid();
  // Begin and end are tested apart because each flips which items are on.
  EXPECT_TRUE(changes([&] { gate.begin(command); }));
  EXPECT_TRUE(changes([&] { gate.end(command); }));
  EXPECT_TRUE(changes([&] { automations.setGranted(tidy, *root, true); }));
}

// keyEquivalent is static and works from its arguments alone, so no plugin host is needed.
TEST(PluginCommandsKeys, TheFirstCharacterUpperCasedWithTheModifiersOrNothingForNoKey) {
  struct Case {
    QString key;
    std::vector<Modifier> modifiers;
    QString expected;  // portable text; empty: none
  };
  // In Qt's portable text command reads as Ctrl, control as Meta and option as Alt. The modifiers
  // come out in Qt's order whatever order they were given in: shift, command, option gives
  // "Ctrl+Alt+Shift+J".
  const std::vector<Case> cases{
      {QStringLiteral("k"), {Modifier::command, Modifier::option}, QStringLiteral("Ctrl+Alt+K")},
      {QStringLiteral("7"), {Modifier::control, Modifier::command}, QStringLiteral("Meta+Ctrl+7")},
      {QStringLiteral("j"), {Modifier::shift, Modifier::command, Modifier::option}, QStringLiteral("Ctrl+Alt+Shift+J")},
      {QStringLiteral("é"), {Modifier::command, Modifier::option}, QStringLiteral("Ctrl+Alt+É")},
      {QStringLiteral("ab"), {Modifier::command}, QStringLiteral("Ctrl+A")},
      {QString(), {Modifier::command, Modifier::option}, QString()},
  };
  for (const Case& c : cases) {
    const std::optional<platform::KeyEquivalent> equivalent = PluginCommands::keyEquivalent(c.key, c.modifiers);
    // No equivalent is shown as an empty string, which is what the case with the empty key
    // expects.
    const QString shown =
        equivalent ? platform::keySequence(*equivalent).toString(QKeySequence::PortableText) : QString();
    EXPECT_EQ(shown, c.expected) << c.key.toStdString();
  }
}

}  // namespace
}  // namespace nv
