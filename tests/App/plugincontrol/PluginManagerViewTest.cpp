// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin manager's content over the shared plugin controller, Markdown
// check and automations: the header, main area and status rows in each
// state; each plugin row's lines (official, look-alike, scope, form,
// access, shortcut conflicts); the running command by phase; and the
// switch, trash, install and cancel buttons doing their operations, with
// the list following the store. Offscreen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include "App/plugincontrol/PluginManagerRow.h"
#include "App/plugincontrol/PluginManagerView.h"
#include "App/pluginpanels/PluginAutomations.h"
#include "tests/App/plugincontrol/ManagedPlugins.h"
#include "tests/support/PluginTestHost.h"

namespace nv {
namespace {

using Modifier = PluginContributions::Shortcut::Modifier;
using MainArea = PluginManagerView::MainArea;

// Each test puts its state into the process-wide PluginController::shared() and
// PluginAutomations::shared(), builds the view with open(), and then reads the widgets by object
// name through the helpers below. The view takes up a later change of that state only after
// settle(), so a check made straight after a change may still see the old widgets.
class PluginManagerViewTest : public testing::PluginTestHost {
 protected:
  // The host is set up first, since the other two calls change shared state on top of it.
  // Reconciling with an empty list drops whatever automation reports an earlier test left;
  // otherwise the header would start out with its results button.
  void SetUp() override {
    PluginTestHost::SetUp();
    testing::approveOfficialPlugins();
    PluginAutomations::shared().reconcile({});
  }
  // The view goes before the shared state it shows is emptied and before the host is torn down, so
  // no widget is left to follow those last changes.
  void TearDown() override {
    view.reset();
    PluginAutomations::shared().reconcile({});
    PluginTestHost::TearDown();
  }

  // The ABI number is passed in so that the tests do not depend on the kernel they run on; 7 is a
  // system with Landlock, 0 one without. A second call builds the new view before it destroys the
  // old one, and every reference or widget pointer taken from the old one dangles afterwards.
  PluginManagerView& open(int landlockABI = 7) {
    view = std::make_unique<PluginManagerView>(nullptr, landlockABI);
    view->show();
    return *view;
  }
  // Lets the view catch up with what changed.
  void settle() const { testwait::run(30); }
  // Finds hidden buttons too, and returns null where no button has the name. The tests use the
  // result without a check, so a renamed button crashes the test instead of failing an
  // expectation.
  QAbstractButton* button(const QString& name) const { return view->findChild<QAbstractButton*>(name); }
  // Asks for visibility relative to the view, so the answer does not depend on the window itself
  // being on screen. A widget that was never made counts as not shown, just like a hidden one.
  bool shown(const QString& name) const {
    auto* widget = view->findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(view.get());
  }
  // A missing label, a hidden one and one without text all give the empty string, so a match with
  // a sentence also proves that the label is visible.
  QString text(const QString& name) const {
    auto* label = view->findChild<QLabel*>(name);
    return label && label->isVisibleTo(view.get()) ? label->text() : QString();
  }
  // Each row's texts joined by " | ".
  QStringList rows() const {
    // The order is that of the view's rows, so an index here is also the index into view->rows().
    QStringList shown;
    for (const PluginManagerRow* row : view->rows()) shown.append(row->texts().join(QStringLiteral(" | ")));
    return shown;
  }
  // Shortens the calls in the tests and makes the plugin enabled unless told otherwise.
  static InstalledPlugin plugin(PluginManifest::Declaration declaration, bool enabled = true) {
    return testing::managedPlugin(std::move(declaration), enabled);
  }

  // Null until open() is called, so the helpers above must not be used before it.
  std::unique_ptr<PluginManagerView> view;
};

TEST_F(PluginManagerViewTest, WithNothingInstalledTheHeaderIsTheTitleAndTheAreaOffersWaysToStart) {
  PluginManagerView& manager = open();
  EXPECT_EQ(manager.size(), QSize(600, 430));
  // The area is empty because no plugin is installed and the results toggle has not been pressed;
  // either of these would change it.
  EXPECT_EQ(manager.mainArea(), MainArea::empty);
  EXPECT_EQ(text(QStringLiteral("pluginsTitle")), QStringLiteral("Plugins"));
  EXPECT_FALSE(shown(QStringLiteral("automationResults")));
  // The header leaves out its own install button while the empty area offers installFirstPlugin.
  // It appears once the area lists plugins or reports.
  EXPECT_FALSE(shown(QStringLiteral("installPlugin")));
  EXPECT_TRUE(shown(QStringLiteral("browsePlugins")));
  EXPECT_EQ(button(QStringLiteral("browsePlugins"))->text(), QStringLiteral("Browse Official Plugins"));
  EXPECT_EQ(button(QStringLiteral("installFirstPlugin"))->text(), QStringLiteral("Install Plugin…"));
  EXPECT_FALSE(shown(QStringLiteral("runningCommand")));
  EXPECT_FALSE(shown(QStringLiteral("controllerStatus")));
  EXPECT_FALSE(shown(QStringLiteral("markdownCheck")));

  button(QStringLiteral("installFirstPlugin"))->click();
  // The panel is recorded by the test host's dialogs. The size is asserted first because the next
  // line indexes the list.
  ASSERT_EQ(dialogs->panels.size(), 1u);
  EXPECT_EQ(dialogs->panels[0].title, QStringLiteral("Install Plugin…"));
}

TEST_F(PluginManagerViewTest, AKernelWithoutLandlockIsNamedOnceUnderTheDescription) {
  open(0);
  // Counts the labels by name, since text() looks at the first match only and would miss a second
  // notice.
  EXPECT_EQ(view->findChildren<QLabel*>(QStringLiteral("landlockNotice")).size(), 1);
  EXPECT_EQ(text(QStringLiteral("landlockNotice")),
            QStringLiteral("This system has no Landlock: plugins run without file-system confinement, under the "
                           "system-call filter and resource limits."));
  // Version 1 is the lowest ABI that Landlock has, so this is the boundary next to 0. The label
  // must not exist at all here, hidden or not.
  open(1);
  EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("landlockNotice")));
}

TEST_F(PluginManagerViewTest, ReportsAreBehindTheToggleWhichStaysPressedWhenTheyRunOut) {
  PluginAutomations& automations = PluginAutomations::shared();
  // The name holds markup on purpose, so that the check of the text formats below has something
  // that could be rendered.
  const InstalledPlugin tidy = testing::managedPlugin(
      {.id = QStringLiteral("org.tidy"), .version = QStringLiteral("1.0.0"), .name = QStringLiteral("Tidy <b>")});
  // Added before the view is opened, so the view has to read the reports that are already there
  // and not just follow new ones.
  automations.addReport(tidy, QStringLiteral("/home/me/Notes"), QStringLiteral("Two *links* are broken."));
  PluginManagerView& manager = open();
  EXPECT_TRUE(shown(QStringLiteral("automationResults")));
  EXPECT_EQ(button(QStringLiteral("automationResults"))->text(), QStringLiteral("Automation Results"));
  // A waiting report alone does not change the area: it stays empty, and so without the header's
  // install button, until the toggle is pressed.
  EXPECT_FALSE(shown(QStringLiteral("installPlugin")));
  EXPECT_EQ(manager.mainArea(), MainArea::empty);

  button(QStringLiteral("automationResults"))->click();
  EXPECT_TRUE(manager.showingAutomationResults());
  // The button names the place a click leads to, so its text changes with the state.
  EXPECT_EQ(button(QStringLiteral("automationResults"))->text(), QStringLiteral("Installed Plugins"));
  EXPECT_TRUE(shown(QStringLiteral("installPlugin")));
  EXPECT_EQ(manager.mainArea(), MainArea::results);
  using Entry = std::pair<QString, QString>;
  // An entry is the plugin's name with the last part of the workspace path, then the report:
  // /home/me/Notes gives "Tidy <b> · Notes".
  EXPECT_EQ(manager.reportEntries(),
            (QList<Entry>{{QStringLiteral("Tidy <b> · Notes"), QStringLiteral("Two *links* are broken.")}}));
  // QLabel guesses the format by default and would take <b> for rich text. Names and reports come
  // from plugins, so every label must be set to plain text.
  for (const QLabel* label : manager.findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);

  automations.addReport(tidy, QStringLiteral("/home/me/Work"), QStringLiteral("Fine."));
  settle();
  EXPECT_EQ(manager.reportEntries().value(0), Entry(QStringLiteral("Tidy <b> · Work"), QStringLiteral("Fine.")))
      << "newest first";

  // Dropping the reports hides the button and empties the area, but the pressed state stays. That
  // is why the next report brings the results back without another click.
  automations.reconcile({});
  settle();
  EXPECT_EQ(manager.mainArea(), MainArea::empty);
  EXPECT_FALSE(shown(QStringLiteral("automationResults")));
  EXPECT_TRUE(manager.showingAutomationResults());
  automations.addReport(tidy, QStringLiteral("/home/me/Notes"), QStringLiteral("Back."));
  settle();
  EXPECT_EQ(manager.mainArea(), MainArea::results);
}

TEST_F(PluginManagerViewTest, EachRowSaysWhatThePluginIsAndMayTouch) {
  // One form without any content serves three plugins; having a form is enough for the row to
  // mention it.
  const PluginForm form = PluginForm::make({});
  // Sets the controller's list directly, without packages in the store. The order matters, since
  // the checks below go by index. The first two both carry official ids, but only the first has
  // the approved hash; the second, with 64 times "c", becomes the look-alike.
  PluginController::shared().setInstalled({
      testing::officialPlugin(QStringLiteral("app.norvel.markdown-check"), QStringLiteral("1.1.0"),
                              testing::approvedHash()),
      testing::officialPlugin(QStringLiteral("app.norvel.quick-templates"), QStringLiteral("1.0.0"), QString(64, u'c')),
      plugin({.id = QStringLiteral("org.plain"),
              .version = QStringLiteral("0.1.0"),
              .name = QStringLiteral("Plain"),
              .scope = PluginScope::selection}),
      plugin({.id = QStringLiteral("org.form"),
              .version = QStringLiteral("1.2.0"),
              .name = QStringLiteral("Form"),
              .scope = PluginScope::selection,
              .ui = form}),
      plugin({.id = QStringLiteral("org.reader"),
              .version = QStringLiteral("3.0.0"),
              .name = QStringLiteral("Reader"),
              .ui = form,
              .permissions = std::vector{PluginManifest::Permission::workspaceRead}}),
      plugin(
          {.id = QStringLiteral("org.net"),
           .version = QStringLiteral("4.0.0"),
           .name = QStringLiteral("Net"),
           .ui = form,
           .permissions = std::vector{PluginManifest::Permission::workspaceRead, PluginManifest::Permission::network},
           .api = 4,
           .networkHosts = QStringList{QStringLiteral("example.com")}}),
  });
  PluginManagerView& manager = open();
  EXPECT_EQ(manager.mainArea(), MainArea::plugins);
  EXPECT_TRUE(shown(QStringLiteral("installPlugin")));
  // Taken from the controller so that the row is compared with the same text the controller gives;
  // index 5 is the Net plugin.
  const QString summary =
      PluginController::shared().permissionSummary(PluginController::shared().installed()[5].manifest);
  // Keeps the comparison below from passing with a summary that lost its hosts.
  EXPECT_TRUE(summary.contains(QStringLiteral("example.com")));
  // The scope decides the third part: Plain and Form work on the selection, while Reader, which
  // sets no scope, gets the current document with review. Reader's workspace access has its own
  // short line; Net has the same permission plus the network and shows the whole summary in that
  // place.
  EXPECT_EQ(rows(),
            (QStringList{
                QStringLiteral("Markdown Check | Official | 1.1.0 · app.norvel.markdown-check | "
                               "Current document · read-only"),
                QStringLiteral("Look-alike | 1.0.0 · app.norvel.quick-templates | "
                               "Reinstall this official plugin."),
                QStringLiteral("Plain | 0.1.0 · org.plain | Selected text"),
                QStringLiteral("Form | 1.2.0 · org.form | Selected text | Native parameter form"),
                QStringLiteral("Reader | 3.0.0 · org.reader | Current document · review changes | "
                               "Native parameter form | Workspace paths · read-only"),
                QStringLiteral("Net | 4.0.0 · org.net | Current document · review changes | Native parameter form | ") +
                    summary,
            }));
  const QList<PluginManagerRow*> shownRows = manager.rows();
  // Asserted because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(shownRows.size(), 6);
  EXPECT_EQ(shownRows[0]->enableSwitch()->accessibleName(), QStringLiteral("Enable Markdown Check"));
  EXPECT_EQ(shownRows[1]->enableSwitch(), nullptr) << "a look-alike can only be removed";
  ASSERT_NE(shownRows[1]->uninstallButton(), nullptr);
  EXPECT_EQ(shownRows[1]->uninstallButton()->toolTip(), QStringLiteral("Uninstall"));
  EXPECT_FALSE(shownRows[1]->uninstallButton()->icon().isNull()) << "the trash symbol";
  EXPECT_EQ(shownRows[2]->enableSwitch()->accessibleName(), QStringLiteral("Enable Plain"));

  // The answer has to be queued before the click, because the alert has already been shown and
  // recorded when click() returns.
  dialogs->clickNext(QStringLiteral("Cancel"));
  shownRows[1]->uninstallButton()->click();
  ASSERT_EQ(dialogs->alerts.size(), 1u);
  EXPECT_EQ(dialogs->alerts[0].messageText, QStringLiteral("Uninstall Plugin?"));
  EXPECT_TRUE(dialogs->alerts[0].informativeText.startsWith(QStringLiteral("Look-alike\n\n")));
}

TEST_F(PluginManagerViewTest, ARefusedShortcutIsExplainedOnlyForEnabledPluginsThatDeclareOne) {
  // Beta and Alpha want the same keys, and Beta is listed first, so being first in the list does
  // not win the shortcut. Kappa and Off both ask for the reserved K, but Off is disabled.
  PluginController::shared().setInstalled({
      testing::shortcutPlugin(QStringLiteral("org.b"), QStringLiteral("Beta"), QStringLiteral("j"),
                              {Modifier::command, Modifier::option}),
      testing::shortcutPlugin(QStringLiteral("org.a"), QStringLiteral("Alpha"), QStringLiteral("j"),
                              {Modifier::command, Modifier::option}),
      testing::shortcutPlugin(QStringLiteral("org.k"), QStringLiteral("Kappa"), QStringLiteral("k"),
                              {Modifier::command, Modifier::option}),
      testing::shortcutPlugin(QStringLiteral("org.off"), QStringLiteral("Off"), QStringLiteral("k"),
                              {Modifier::command, Modifier::option}, false),
  });
  PluginManagerView& manager = open();
  const QStringList shown = rows();
  ASSERT_EQ(shown.size(), 4);
  // The command and option modifiers read as Ctrl and Alt here.
  EXPECT_TRUE(shown[0].endsWith(QStringLiteral("Shortcut Ctrl+Alt+J is assigned to Alpha."))) << shown[0].toStdString();
  EXPECT_FALSE(shown[1].contains(QStringLiteral("Shortcut"))) << "Alpha keeps it";
  EXPECT_TRUE(shown[2].endsWith(QStringLiteral("Shortcut Ctrl+Alt+K is reserved by Norvel.")));
  EXPECT_FALSE(shown[3].contains(QStringLiteral("Shortcut"))) << "a disabled plugin claims nothing";
  // The row of a disabled plugin keeps its switch, just unchecked, so it can be enabled again.
  EXPECT_FALSE(manager.rows()[3]->enableSwitch()->isChecked());

  // The sentence alone: the keeper by its id when no installed plugin has it; every modifier.
  const auto shortcut = PluginContributions::Shortcut::make(
      QStringLiteral("k"), {Modifier::control, Modifier::option, Modifier::shift, Modifier::command});
  // The empty list of installed plugins forces the fallback to the id. Control reads as Meta and
  // command as Ctrl, and the modifiers come out in a fixed order, not in the one they were given
  // in.
  EXPECT_EQ(shortcutConflictText(shortcut, PluginShortcutConflict::plugin(QStringLiteral("org.gone")), {}),
            QStringLiteral("Shortcut Meta+Ctrl+Alt+Shift+K is assigned to org.gone."));
}

TEST_F(PluginManagerViewTest, TheRunningCommandShowsItsPhaseAndCancels) {
  PluginController& controller = PluginController::shared();
  PluginManagerView& manager = open();
  // No plugin runs in this test: the id, name and phase are set by hand, and the view shows
  // whatever the controller holds.
  controller.setRunningID(QUuid::createUuid());
  controller.setRunningName(QStringLiteral("Tidy"));
  struct Case {
    PluginController::Phase phase;
    QString text;
    bool busy;
  };
  using Phase = PluginController::Phase;
  // The running phase comes last so that the cancel after the loop starts from it and its change
  // to stopping can be seen. Stopping itself still reads as running and busy.
  for (const Case& c : {Case{Phase::parameters, QStringLiteral("Configuring Tidy…"), false},
                        Case{Phase::result, QStringLiteral("Reviewing Tidy…"), false},
                        Case{Phase::preview, QStringLiteral("Reviewing Tidy…"), false},
                        Case{Phase::stopping, QStringLiteral("Running Tidy…"), true},
                        Case{Phase::running, QStringLiteral("Running Tidy…"), true}}) {
    controller.setPhase(c.phase);
    settle();
    EXPECT_TRUE(shown(QStringLiteral("runningCommand")));
    const QList<QLabel*> labels =
        manager.findChild<QWidget*>(QStringLiteral("runningCommand"))->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), c.text);
    // A null name matches any widget, so this takes the first direct child. The progress indicator
    // must therefore stay the first child widget of the row.
    const auto* progress = manager.findChild<QWidget*>(QStringLiteral("runningCommand"))
                               ->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->isVisibleTo(&manager), c.busy) << c.text.toStdString();
  }
  button(QStringLiteral("cancelCommand"))->click();
  settle();
  EXPECT_EQ(controller.phase(), Phase::stopping);
  EXPECT_EQ(text(QStringLiteral("controllerStatus")), QStringLiteral("Cancelling plugin…"));

  // Clearing the name is enough to hide the row; the test leaves the phase alone.
  controller.setRunningName(std::nullopt);
  settle();
  EXPECT_FALSE(shown(QStringLiteral("runningCommand")));
}

TEST_F(PluginManagerViewTest, TheSwitchAndTheTrashChangeTheStoreAndTheListFollows) {
  install(scriptPackage(QStringLiteral("org.example.one")));
  PluginController& controller = PluginController::shared();
  // The controller has to take up the newly installed package before the view is opened on its
  // list.
  controller.refreshInstalled();
  PluginManagerView& manager = open();
  ASSERT_EQ(manager.rows().size(), 1);
  QAbstractButton* enabled = manager.rows()[0]->enableSwitch();
  ASSERT_TRUE(enabled->isChecked());
  enabled->click();
  // The controller has changed by the time click() returns, while the row follows after settle().
  // The row is then fetched again, since the list may have been rebuilt and the old switch pointer
  // with it.
  ASSERT_FALSE(controller.installed().first().enabled);
  settle();
  ASSERT_EQ(manager.rows().size(), 1);
  EXPECT_FALSE(manager.rows()[0]->enableSwitch()->isChecked());

  dialogs->clickNext(QStringLiteral("Uninstall"));
  manager.rows()[0]->uninstallButton()->click();
  EXPECT_TRUE(controller.installed().isEmpty());
  settle();
  EXPECT_EQ(manager.mainArea(), MainArea::empty);
  EXPECT_EQ(text(QStringLiteral("controllerStatus")), QStringLiteral("Plugin uninstalled."));

  // With the last plugin gone the empty area is back, and its install button opens the first panel
  // of this test.
  button(QStringLiteral("installFirstPlugin"))->click();
  EXPECT_EQ(dialogs->panels.size(), 1u);
}

}  // namespace
}  // namespace nv
