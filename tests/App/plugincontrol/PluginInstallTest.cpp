// SPDX-License-Identifier: GPL-3.0-or-later
// Installing, replacing, enabling and uninstalling plugins through the
// controller over a real store in a temporary data home, with scripted
// panels and alerts on an offscreen key window: what each confirmation says,
// the checks in their order, and that a refused or failed change leaves the
// store, the list and the chosen folder as they were.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QUuid>

#include "App/pluginpanels/PluginAutomations.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/window/WindowEnvironment.h"
#include "tests/support/PluginTestHost.h"
#include "tests/support/ScopedEnvironment.h"

namespace nv::plugininstalltest {
namespace {

using Phase = PluginController::Phase;

// The confirmations up to API 3 end with this sentence and the API 4 one leaves it out, so the
// tests append it where it belongs. The static is built on the first call, and the returned
// reference stays valid after that.
const QString& noNetworkLine() {
  static const QString line = QStringLiteral("No network, arbitrary file access, or background execution.");
  return line;
}

// A manifest of `api` (with an empty form from API 2 on) and `rest`.
QByteArray manifestOf(const QString& id, const QString& version, int api = 1,
                      const QString& rest = QStringLiteral(R"("scope":"selection")")) {
  // The form brings its own trailing comma, so the empty string used for API 1 still leaves valid
  // JSON between the name and `rest`.
  const QString form = api >= 2 ? QStringLiteral(R"("ui":{"schema":1,"fields":[]},)") : QString();
  // %1 fills both format and api, so api 2 gives "format":2,"api":2. The number is turned into a
  // QString to use the arg overload that fills all the places in one pass; a percent sign inside a
  // value is then not taken for another place.
  return QStringLiteral(R"({"format":%1,"api":%1,"id":"%2","version":"%3","name":"Sample Plugin",%4%5})")
      .arg(QString::number(api), id, version, form, rest)
      .toUtf8();
}

// Adds two things to the plugin host: a key window for panels and sheets to hang on, and a folder
// outside the store that plays the user's own disk. gtest builds a new fixture for each test, but
// the controller and PluginAutomations are shared objects, so a test that leaves state in them has
// to clear it.
class PluginInstallTest : public testing::PluginTestHost {
 protected:
  // installPlugin takes no window and the tests expect its panel on this one, so the window has to
  // be reported as key before a test body starts. A failed ASSERT here keeps the body from
  // running.
  void SetUp() override {
    PluginTestHost::SetUp();
    ASSERT_TRUE(chosen_.isValid());
    window.makeKeyAndOrderFront();
    ASSERT_TRUE(testwait::until([&] { return platform::WindowEnvironment::shared().keyWindow() == &window; }));
  }

  // A package folder the user could choose, with a script command.
  QString folder(const QString& name, const QByteArray& manifest,
                 const QByteArray& script = "function run(s){ return {kind: \"noop\"}; }\n") const {
    // mkpath also succeeds on a folder that exists, so a second call with the same name rewrites
    // the two files in place. Both files are written each time, even for a manifest that is empty
    // or broken.
    const QString path = chosen_.filePath(name);
    QDir().mkpath(path);
    write(path + QStringLiteral("/manifest.json"), manifest);
    write(path + QStringLiteral("/command.js"), script);
    return path;
  }
  // Every file of a folder with its bytes.
  static QMap<QString, QByteArray> contentsOf(const QString& path) {
    // A map compares by name and bytes whatever order the folder lists its files in, so two
    // snapshots can be checked with ==. Hidden files are included, so a marker left in the folder
    // would show as a difference; subfolders are not entered.
    QMap<QString, QByteArray> contents;
    for (const QString& name : QDir(path).entryList(QDir::Files | QDir::Hidden)) {
      QFile file(path + u'/' + name);
      // A file that cannot be opened is left out, and so shows up as a missing name in a
      // comparison.
      if (file.open(QIODevice::ReadOnly)) contents.insert(name, file.readAll());
    }
    return contents;
  }

  // The sheet asked last, once it shows (the panel's answer goes on a later turn).
  const platform::AlertSpec& nextSheet(size_t count) {
    // `count` is how many sheets must have been asked since the test began, not an index:
    // nextSheet(2) goes with answerSheet(1, ...). More sheets than that do not fail here, so tests
    // that care check the size themselves.
    EXPECT_TRUE(testwait::until([&] { return dialogs->sheets.size() >= count; })) << "no alert " << count;
    return dialogs->sheets.at(count - 1).first;
  }
  // `button` is the position in the alert's button list, so in the confirmations 0 accepts and 1
  // cancels. The stored answer is called directly, which is why most tests check the result on the
  // next line without waiting.
  void answerSheet(size_t index, int button) { dialogs->sheets.at(index).second(button); }

  // Keeps the order of the controller's list, so a comparison with several ids also checks that
  // order.
  QStringList installedIDs() const {
    QStringList ids;
    for (const InstalledPlugin& plugin : PluginController::shared().installed()) ids.append(plugin.manifest.id());
    return ids;
  }

  platform::SceneWindow window{QStringLiteral("document"), QSize(480, 320)};

 private:
  // Kept apart from the store so that a test can tell a change to the user's package from a change
  // to the installed copy. The folder is deleted with the fixture.
  QTemporaryDir chosen_;
};

// One package goes through its whole life: installed as 1.0.0, replaced by 1.1.0, switched off and
// uninstalled. The sheets are numbered straight through: 1 installs, 2 is a cancelled replacement,
// 3 the accepted one and 4 the uninstall.
TEST_F(PluginInstallTest, InstallReplaceDisableAndUninstallAChosenFolder) {
  PluginController& controller = PluginController::shared();
  const QString sample = folder(QStringLiteral("Sample.NORVELPLUG"), manifestOf("org.example.sample", "1.0.0"));
  // Taken while the manifest says 1.0.0. The test rewrites that manifest later, so it has to put
  // 1.0.0 back before comparing.
  const QMap<QString, QByteArray> chosenBefore = contentsOf(sample);

  // A cancelled panel changes nothing.
  controller.installPlugin();
  ASSERT_EQ(dialogs->panels.size(), 1u);
  const platform::OpenPanelSpec& panel = dialogs->panels[0];
  EXPECT_EQ(panel.title, QStringLiteral("Install Plugin…"));
  EXPECT_EQ(panel.message, QStringLiteral("Choose a valid .norvelplug folder."));
  EXPECT_EQ(panel.prompt, QStringLiteral("Choose Plugin"));
  // A package is a folder, so the panel offers folders, one at a time, and no files.
  EXPECT_FALSE(panel.canChooseFiles);
  EXPECT_TRUE(panel.canChooseDirectories);
  EXPECT_FALSE(panel.allowsMultipleSelection);
  EXPECT_EQ(dialogs->openPanelWindows, std::vector<QWidget*>{&window});
  // The panel's answer comes on a later turn, so checking at once would prove nothing. The event
  // loop runs for a while first, giving an unwanted alert time to appear.
  testwait::run(50);
  EXPECT_TRUE(dialogs->alerts.empty());
  EXPECT_TRUE(controller.status().isEmpty());

  // The capital-letter extension is a package folder too.
  dialogs->chooseNext({sample});
  controller.installPlugin();
  EXPECT_TRUE(dialogs->sheets.empty()) << "the panel's answer is taken on a later turn";
  const platform::AlertSpec& install = nextSheet(1);
  EXPECT_EQ(dialogs->sheetWindows.at(0), &window);
  EXPECT_EQ(install.messageText, QStringLiteral("Install Plugin?"));
  // The layout is name and version, the id, a blank line, what the package may do, a blank line
  // and the fixed sentence. The test of the package kinds relies on the first blank line ending
  // the heading.
  EXPECT_EQ(install.informativeText, QStringLiteral("Sample Plugin · 1.0.0\norg.example.sample\n\n"
                                                    "Reads and changes selected text when you run it.\n\n") +
                                         noNetworkLine());
  EXPECT_EQ(install.buttons, (QStringList{"Install", "Cancel"}));
  answerSheet(0, 0);
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin installed."));
  EXPECT_EQ(installedIDs(), QStringList{"org.example.sample"});

  // The same id again: the confirmation replaces and names the installed version.
  write(sample + QStringLiteral("/manifest.json"), manifestOf("org.example.sample", "1.1.0"));
  // From here on the folder is handed over directly, without a panel.
  controller.loadPackage(QUrl::fromLocalFile(sample), &window);
  const platform::AlertSpec& replace = nextSheet(2);
  EXPECT_EQ(replace.messageText, QStringLiteral("Replace Plugin?"));
  EXPECT_TRUE(replace.informativeText.startsWith(QStringLiteral("Sample Plugin · 1.1.0\n")));
  // Two versions appear in this text: the heading has the chosen folder's 1.1.0, while the last
  // line has 1.0.0 from the installed record.
  EXPECT_TRUE(replace.informativeText.endsWith(noNetworkLine() + QStringLiteral("\n\nInstalled version: 1.0.0")));
  EXPECT_EQ(replace.buttons, (QStringList{"Replace", "Cancel"}));
  answerSheet(1, 1);  // Cancel
  EXPECT_EQ(controller.installed().at(0).manifest.version(), QStringLiteral("1.0.0"));
  // A cancelled question is not remembered, so the same folder has to be loaded and confirmed
  // again.
  controller.loadPackage(QUrl::fromLocalFile(sample), &window);
  nextSheet(3);
  answerSheet(2, 0);
  ASSERT_EQ(controller.installed().size(), 1);
  EXPECT_EQ(controller.installed().at(0).manifest.version(), QStringLiteral("1.1.0"));

  // Switching it off clears the status and drops what automations kept of it.
  PluginAutomations::shared().addReport(controller.installed().at(0), QStringLiteral("/notes"), QStringLiteral("ok"));
  controller.setEnabled(controller.installed().at(0), false);
  EXPECT_TRUE(controller.status().isEmpty());
  // Switched off is not removed: the plugin stays in the list, and it is uninstalled from this
  // state below.
  EXPECT_FALSE(controller.installed().at(0).enabled);
  EXPECT_TRUE(PluginAutomations::shared().reports().empty());

  controller.confirmUninstall(controller.installed().at(0));
  const platform::AlertSpec& uninstall = nextSheet(4);
  EXPECT_EQ(uninstall.messageText, QStringLiteral("Uninstall Plugin?"));
  EXPECT_EQ(uninstall.informativeText,
            QStringLiteral("Sample Plugin\n\nYour documents and the original plugin package will be kept."));
  EXPECT_EQ(uninstall.buttons, (QStringList{"Uninstall", "Cancel"}));
  answerSheet(3, 0);
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin uninstalled."));
  EXPECT_TRUE(controller.installed().isEmpty());
  // Undoes the test's own change to 1.1.0, without which the comparison with the first snapshot
  // could not hold.
  write(sample + QStringLiteral("/manifest.json"), manifestOf("org.example.sample", "1.0.0"));
  EXPECT_EQ(contentsOf(sample), chosenBefore) << "the chosen folder is the user's";
}

// A record that does not load is not in the list, so the first question reads as for a new plugin.
// Only after it is accepted does the clash with the old data lead to a second question, and the
// install waits for that answer.
TEST_F(PluginInstallTest, ADamagedRecordOfTheIdIsReplacedOnlyAfterASecondQuestion) {
  install(scriptPackage(QStringLiteral("org.example.sample")));
  // Change the installed script behind the store's back: its record no longer loads.
  for (const QString& name : QDir(storePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    write(storePath() + u'/' + name + QStringLiteral("/command.js"), "export default () => 2;\n");
  PluginController& controller = PluginController::shared();
  // The rest depends on this: if the changed record still loaded, the first question would already
  // be the one for a replacement.
  ASSERT_TRUE(controller.installed().isEmpty());

  const QString sample = folder(QStringLiteral("sample.norvelplug"), manifestOf("org.example.sample", "2.0.0"));
  controller.loadPackage(QUrl::fromLocalFile(sample), &window);
  EXPECT_EQ(nextSheet(1).messageText, QStringLiteral("Install Plugin?"));
  answerSheet(0, 0);
  const platform::AlertSpec& replace = nextSheet(2);
  EXPECT_EQ(replace.messageText, QStringLiteral("Replace Plugin?"));
  // An ordinary replacement names the installed version. Here no loaded record can supply one, so
  // the text speaks of existing data with this ID instead.
  EXPECT_TRUE(
      replace.informativeText.endsWith(QStringLiteral("\n\nExisting plugin data with this ID will be replaced.")))
      << replace.informativeText.toStdString();
  EXPECT_EQ(replace.buttons.first(), QStringLiteral("Replace"));
  answerSheet(1, 0);
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin installed."));
  EXPECT_EQ(installedIDs(), QStringList{"org.example.sample"});
  // Reads the store from disk again, so the check covers what is really there and not just the
  // list in memory.
  controller.store()->reload();
  EXPECT_TRUE(controller.store()->issues().empty()) << "the damaged record went with the replacement";
}

// Each refusal has to say one sentence in two places, the status and a message with a single
// button, and leave nothing in the list or in the store's folder.
TEST_F(PluginInstallTest, RefusedFoldersChangeNothing) {
  PluginController& controller = PluginController::shared();
  const QString valid = folder(QStringLiteral("valid.norvelplug"), manifestOf("org.example.valid", "1.0.0"));
  // The path goes through the package and back up, so the link lies beside it. It points at a
  // package with a well-formed manifest, which leaves the link itself as the reason for the
  // refusal.
  const QString link = QDir(valid).filePath(QStringLiteral("../link.norvelplug"));
  ASSERT_TRUE(QFile::link(valid, link));

  // The built Markdown check with one byte of its manifest changed.
  const QString check = folder(QStringLiteral("check.norvelplug"), {});
  // folder() has just written a manifest and a script. QFile::copy does not overwrite an existing
  // file, and this package runs a command.wasm, so both are removed before copying.
  QFile::remove(check + QStringLiteral("/command.js"));
  QFile::remove(check + QStringLiteral("/manifest.json"));
  for (const char* name : {"manifest.json", "command.wasm"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE "/") + QLatin1String(name),
                            check + u'/' + QLatin1String(name)));
  QFile manifest(check + QStringLiteral("/manifest.json"));
  ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
  QByteArray changed = manifest.readAll();
  manifest.close();
  // Without this text the replacement below would change nothing, and the package would still be
  // the approved one.
  ASSERT_TRUE(changed.contains("\"Markdown Check\""));
  // One letter becomes another, k to x, so the length stays the same and the JSON stays well
  // formed. The package still loads, and it is the approval that refuses it.
  changed.replace("\"Markdown Check\"", "\"Markdown Checx\"");
  // QFile::copy takes over the permissions of the source, so the copy may be read-only. Removing
  // it and writing a new file does not depend on them.
  manifest.remove();
  write(check + QStringLiteral("/manifest.json"), changed);

  const QString invalid = QStringLiteral("Choose a valid .norvelplug folder.");
  const QString unapproved = QStringLiteral("This package is not an approved Norvel official plugin.");
  // The old API case is written out by hand because it pairs format 1 with api 2, while manifestOf
  // gives both the same number. The one after it shows that carrying an official id is not enough
  // for approval.
  const struct {
    const char* name;
    QString path;
    QString sentence;
  } cases[] = {
      {"a plain folder", folder(QStringLiteral("plain"), manifestOf("org.example.plain", "1.0.0")), invalid},
      {"a link named as a package", link, invalid},
      {"a manifest that does not load", folder(QStringLiteral("broken.norvelplug"), "{\"format\":1"), invalid},
      {"an incompatible API",
       folder(QStringLiteral("old.norvelplug"),
              R"({"format":1,"api":2,"id":"org.example.old","version":"1.0.0","name":"Old","scope":"document"})"),
       QStringLiteral("This plugin requires a different plugin API version.")},
      {"an official id on another package",
       folder(QStringLiteral("look.norvelplug"), manifestOf("app.norvel.quick-templates", "1.0.0")), unapproved},
      {"the Markdown check with a changed byte", check, unapproved},
  };
  for (const auto& refused : cases) {
    SCOPED_TRACE(refused.name);
    // Sheets pile up from case to case, so each case is measured against the count before it.
    const size_t before = dialogs->sheets.size();
    // Neighbouring cases share a sentence; the first three expect the same one. Without clearing
    // it, a case that set no status at all would pass on what the last one left.
    controller.setStatus(QString());
    controller.loadPackage(QUrl::fromLocalFile(refused.path), &window);
    EXPECT_EQ(controller.status(), refused.sentence);
    // The refusal is there as soon as loadPackage returns, so nothing waits. This is an ASSERT
    // because the next lines read the last sheet.
    ASSERT_EQ(dialogs->sheets.size(), before + 1);
    EXPECT_EQ(dialogs->sheets.back().first.informativeText, refused.sentence);
    EXPECT_EQ(dialogs->sheets.back().first.buttons, QStringList{"OK"}) << "a message, not a confirmation";
  }
  EXPECT_TRUE(controller.installed().isEmpty());
  // Looks at the disk as well as the list: a folder left by a half-finished install would not show
  // in the list.
  EXPECT_TRUE(QDir(storePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) << "no payload folder";
}

// Goes through the descriptions by API and scope, cancelling each question, then turns to the
// approved package, which has a text of its own and cannot be loaded twice.
TEST_F(PluginInstallTest, WhatEachKindOfPackageIsSaidToDo) {
  PluginController& controller = PluginController::shared();
  // API 1 says that it changes the selection, while the API 2 and 3 texts say that changes require
  // review. API 4 drops both the prose and the fixed sentence for one line per kind of access:
  // document scope with two permissions gives three lines.
  const struct {
    const char* name;
    QByteArray manifest;
    QString description;
  } kinds[] = {
      {"api 1 selection", manifestOf("org.example.a", "1.0.0"),
       QStringLiteral("Reads and changes selected text when you run it.\n\n") + noNetworkLine()},
      {"api 2 selection", manifestOf("org.example.b", "1.0.0", 2),
       QStringLiteral("Reads selected text when you run it. Changes require review.\n\n") + noNetworkLine()},
      {"document scope", manifestOf("org.example.c", "1.0.0", 2, QStringLiteral(R"("scope":"document")")),
       QStringLiteral("Reads the current document when you run it. Changes require review.\n\n") + noNetworkLine()},
      {"api 3 workspace reader",
       manifestOf("org.example.d", "1.0.0", 3,
                  QStringLiteral(R"("scope":"document","permissions":["workspace.read"])")),
       QStringLiteral("Reads the current document, workspace file paths, and resolved references when you allow a "
                      "run. Document changes require review.\n\n") +
           noNetworkLine()},
      {"api 4: the permission summary alone",
       manifestOf("org.example.e", "1.0.0", 4,
                  QStringLiteral(R"("scope":"document","permissions":["workspace.read","document.read"])")),
       QStringLiteral("Read the current document\nRead workspace file paths\nRead other workspace documents")},
  };
  // The running number of sheets, which are not cleared between cases. After ++asked it is the
  // count nextSheet wants, and asked - 1 is the index for answerSheet.
  size_t asked = 0;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // Each case gets a folder of its own, named after it without spaces and colons: "api 4: the
    // permission summary alone" becomes "api-4--the-permission-summary-alone.norvelplug".
    const QString path =
        folder(QString::fromLatin1(kind.name).replace(u' ', u'-').replace(u':', u'-') + QStringLiteral(".norvelplug"),
               kind.manifest);
    controller.loadPackage(QUrl::fromLocalFile(path), &window);
    const platform::AlertSpec& alert = nextSheet(++asked);
    // Cuts off the heading at the first blank line; the 2 skips its two newlines. If there were
    // none, indexOf would give -1 and the comparison would fail on nearly the whole text.
    const qsizetype description = alert.informativeText.indexOf(QStringLiteral("\n\n"));
    EXPECT_EQ(alert.informativeText.mid(description + 2).toStdString(), kind.description.toStdString());
    answerSheet(asked - 1, 1);
  }
  EXPECT_TRUE(controller.installed().isEmpty()) << "every confirmation was cancelled";

  // The approved Markdown check: its official title and id line, installed once.
  const QString check = QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE);
  controller.loadPackage(QUrl::fromLocalFile(check), &window);
  const platform::AlertSpec& official = nextSheet(++asked);
  // An official package has a mark after its id and a description of its own in place of the one
  // worked out from API and scope.
  EXPECT_EQ(official.informativeText,
            QStringLiteral("Markdown Check · 1.1.0\napp.norvel.markdown-check · Official\n\n"
                           "Read-only checks for the current document. Runs only when you choose Check Markdown…\n\n") +
                noNetworkLine());
  answerSheet(asked - 1, 0);
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin installed."));
  controller.loadPackage(QUrl::fromLocalFile(check), &window);
  // An ordinary package whose id is installed leads to a question about replacing it. The approved
  // one that is already there ends with this status instead.
  EXPECT_EQ(controller.status(), QStringLiteral("This official plugin is already installed."));
  EXPECT_EQ(dialogs->sheets.size(), asked) << "no alert";

  // This sheet is left unanswered; just the start of its text matters here.
  controller.confirmUninstall(controller.installed().at(0));
  EXPECT_TRUE(nextSheet(++asked).informativeText.startsWith(QStringLiteral("Markdown Check\n\n")));
}

// The offer is made under changing conditions: refused, accepted, accepted after the editor
// closed, and accepted while another window is key. Installing and running are checked apart,
// since the third case installs without running.
TEST_F(PluginInstallTest, TheShippedCheckIsInstalledOnConsentAndRunForTheEditorStillOpen) {
  PluginController& controller = PluginController::shared();
  const QString shipped = QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE);
  testing::ScopedEnvironment environment;
  // The variable names the folder above the one that holds the package. For
  // R/plugins/markdown-check.norvelplug it gets R/plugins/.., which is R.
  environment.set("NORVEL_RESOURCES", QFile::encodeName(QFileInfo(shipped).dir().absolutePath() + "/.."));
  const OfficialPlugin check = *OfficialPlugin::forID(QStringLiteral("app.norvel.markdown-check"));
  // Makes sure that the offers below find this very package through the variable.
  ASSERT_EQ(PluginController::shippedPackage(check), QUrl::fromLocalFile(QFileInfo(shipped).absoluteFilePath()));
  std::vector<PluginController::RunRequest> runs;
  // Records each request, so the test can tell a plugin that was installed from one that was
  // installed and also run.
  controller.setRunHook([&](const PluginController::RunRequest& request) { runs.push_back(request); });
  MarkdownEditorProxy proxy;
  // The text is passed as a function, so it is produced when the request's source is called and
  // not when the plugin is offered.
  const auto source = [] { return QStringLiteral("# Note\n"); };

  // The one confirmation of any install, with the official title; refused, nothing changes.
  controller.offerOfficialPlugin(check, &proxy, source);
  const platform::AlertSpec& offer = nextSheet(1);
  EXPECT_EQ(offer.messageText, QStringLiteral("Install Plugin?"));
  EXPECT_TRUE(
      offer.informativeText.startsWith(QStringLiteral("Markdown Check · 1.1.0\napp.norvel.markdown-check · Official")));
  answerSheet(0, 1);
  EXPECT_TRUE(installedIDs().isEmpty());
  EXPECT_TRUE(runs.empty());

  // Accepted: installed, then run for the editor it was chosen in.
  controller.offerOfficialPlugin(check, &proxy, source);
  nextSheet(2);
  answerSheet(1, 0);
  EXPECT_EQ(installedIDs(), QStringList{"app.norvel.markdown-check"});
  // No wait here: with the editor's window key, the run follows the answer directly.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].plugin.manifest.id(), QStringLiteral("app.norvel.markdown-check"));
  EXPECT_EQ(runs[0].proxy, &proxy);
  ASSERT_TRUE(runs[0].source);
  EXPECT_EQ(runs[0].source(), QStringLiteral("# Note\n"));

  // An editor closed while the question was open: installed, nothing run.
  controller.uninstall(controller.installed().at(0), &window);
  // Held by a pointer so that the test can destroy the proxy between the question and its answer.
  auto closing = std::make_unique<MarkdownEditorProxy>();
  controller.offerOfficialPlugin(check, closing.get(), source);
  nextSheet(3);
  // Has to come after the sheet shows and before it is answered. The controller was given a plain
  // pointer, and must notice that the object behind it is gone.
  closing.reset();
  answerSheet(2, 0);
  EXPECT_EQ(installedIDs(), QStringList{"app.norvel.markdown-check"});
  EXPECT_EQ(runs.size(), 1u);

  // Another window key when the answer comes: the check waits for its own
  // window to be key again, which it asks for.
  controller.uninstall(controller.installed().at(0), &window);
  controller.offerOfficialPlugin(check, &proxy, source);
  nextSheet(4);
  platform::SceneWindow other(QStringLiteral("document"), QSize(320, 200));
  other.makeKeyAndOrderFront();
  // If the answer came before the other window was key, the run would start directly as it did
  // above, and the waiting would not be tested.
  ASSERT_TRUE(testwait::until([&] { return platform::WindowEnvironment::shared().keyWindow() == &other; }));
  answerSheet(3, 0);
  ASSERT_TRUE(testwait::until([&] { return runs.size() == 2; }));
  // The test made the other window key and did not switch back, so this change is the controller's
  // doing.
  EXPECT_EQ(platform::WindowEnvironment::shared().keyWindow(), &window);
  EXPECT_EQ(runs[1].proxy, &proxy);

  // The other shipped official plugins the same way, each with its own title.
  window.makeKeyAndOrderFront();
  ASSERT_TRUE(testwait::until([&] { return platform::WindowEnvironment::shared().keyWindow() == &window; }));
  const struct {
    const char* id;
    const char* heading;
  } others[] = {
      {"app.norvel.quick-templates", "Quick Templates · 1.0.0\napp.norvel.quick-templates · Official\n\n"},
      {"app.norvel.chinese-typography", "Chinese Typography · 1.0.0\napp.norvel.chinese-typography · Official\n\n"},
  };
  // The four offers above asked one sheet each. The uninstall calls between them went past the
  // confirmation and asked nothing.
  size_t asked = 4;
  for (const auto& other : others) {
    const OfficialPlugin plugin = *OfficialPlugin::forID(QString::fromLatin1(other.id));
    ASSERT_TRUE(PluginController::shippedPackage(plugin)) << other.id;
    controller.offerOfficialPlugin(plugin, &proxy, source);
    const platform::AlertSpec& confirmation = nextSheet(++asked);
    EXPECT_EQ(confirmation.messageText, QStringLiteral("Install Plugin?"));
    EXPECT_TRUE(confirmation.informativeText.startsWith(QString::fromUtf8(other.heading)))
        << confirmation.informativeText.toStdString();
    answerSheet(asked - 1, 0);
    EXPECT_TRUE(installedIDs().contains(QString::fromLatin1(other.id)));
    // Looks at the last run's id, not at a count. Two runs are already recorded, so back() is
    // valid from the first look and turns to this id once its run arrives.
    ASSERT_TRUE(testwait::until([&] { return runs.back().plugin.manifest.id() == QString::fromLatin1(other.id); }))
        << other.id << " not run";
    EXPECT_EQ(runs.back().proxy, &proxy);
  }
}

// The first sheet is already the refusal, with a single button, so there is no question that could
// be accepted.
TEST_F(PluginInstallTest, ADamagedShippedCheckIsRefusedWithoutAsking) {
  // The shipped package with one byte of its manifest changed.
  QTemporaryDir resources;
  // The package is looked up under this path below NORVEL_RESOURCES, so the damaged copy has to
  // lie at exactly the same place.
  const QString damaged = resources.filePath(QStringLiteral("plugins/markdown-check.norvelplug"));
  ASSERT_TRUE(QDir().mkpath(damaged));
  const QString shipped = QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE);
  for (const QString& name : QDir(shipped).entryList(QDir::Files)) {
    QFile in(shipped + u'/' + name);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // The replacement is case-sensitive: the id with its lower-case markdown-check stays as it is,
    // so the package still claims to be the official one while its bytes differ.
    if (name == QStringLiteral("manifest.json")) bytes.replace("Markdown", "Markdowm");
    write(damaged + u'/' + name, bytes);
  }
  testing::ScopedEnvironment environment;
  environment.set("NORVEL_RESOURCES", QFile::encodeName(resources.path()));
  PluginController& controller = PluginController::shared();
  // The refusal comes before an editor or its text is needed, so a null proxy and an empty source
  // are enough.
  controller.offerOfficialPlugin(*OfficialPlugin::forID(QStringLiteral("app.norvel.markdown-check")), nullptr, {});
  const platform::AlertSpec& refusal = nextSheet(1);
  EXPECT_EQ(refusal.informativeText, QStringLiteral("This package is not an approved Norvel official plugin."));
  EXPECT_EQ(refusal.buttons.size(), 1);
  EXPECT_TRUE(installedIDs().isEmpty());
}

// An official package edited in the store while the program runs fails its
// hash at once: it leaves the list, so the manager shows no "Official" badge
// and the menu no official title, and the status says a plugin could not
// be loaded, whatever it said before. The untouched one stays.
TEST_F(PluginInstallTest, AnOfficialPackageEditedOnDiskLosesItsApprovalAtOnce) {
  install(PluginPackage::load(QUrl::fromLocalFile(QStringLiteral(NORVEL_QUICK_TEMPLATES_PACKAGE))));
  install(PluginPackage::load(QUrl::fromLocalFile(QStringLiteral(NORVEL_CHINESE_TYPOGRAPHY_PACKAGE))));
  PluginController& controller = PluginController::shared();
  // The list is not in the order of installing: the typography package went in second and comes
  // first.
  ASSERT_EQ(installedIDs(), (QStringList{"app.norvel.chinese-typography", "app.norvel.quick-templates"}));
  // Both are approved before the edit, so a loss after it can be put down to the edit.
  for (const InstalledPlugin& plugin : controller.installed())
    ASSERT_TRUE(OfficialPlugin::approved(plugin.manifest, plugin.contentHash)) << plugin.manifest.id().toStdString();
  int changes = 0;
  // Kept so that it can be cut at the end: the controller outlives this test, and the slot writes
  // to a local counter.
  const QMetaObject::Connection counted =
      QObject::connect(&controller, &platform::ObservableObject::didChange, [&](const QString& property) {
        if (property == u"installed") ++changes;
      });

  controller.setStatus(QStringLiteral("Plugin changes cancelled."));

  // One byte more in the installed Quick Templates' command.
  QString command;
  // The store's folder names are not assumed. The right script is found by a text it contains.
  QDirIterator files(storePath(), {QStringLiteral("command.js")}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.readAll().contains("Meeting Notes")) command = path;
  }
  ASSERT_FALSE(command.isEmpty());
  QFile edited(command);
  // The installed file may lack write permission for its owner, and then opening it to append
  // would fail.
  edited.setPermissions(edited.permissions() | QFileDevice::WriteOwner);
  ASSERT_TRUE(edited.open(QIODevice::Append));
  // A newline at the end changes nothing the script does, so it is the hash that gives the edit
  // away.
  edited.write("\n");
  edited.close();

  // The test asks for no reload. The list has to follow the change on disk by itself while the
  // event loop runs.
  ASSERT_TRUE(testwait::until([&] { return installedIDs() == QStringList{"app.norvel.chinese-typography"}; }, 5000))
      << installedIDs().join(u' ').toStdString();
  EXPECT_EQ(controller.status(), QStringLiteral("Some plugins could not be loaded. Reinstall the affected plugins."));
  // Reading the store again changes nothing on disk: no further reloads.
  testwait::run(800);
  // One edit gives one notice. A reload that wrote to the store would set off the next one and
  // push the count past 1 during the wait.
  EXPECT_EQ(changes, 1);
  QObject::disconnect(counted);
}

// Installing, uninstalling and switching off are each tried while the store is locked. The sheets
// come in pairs: 1 asks to install and 2 reports the failure, 3 asks to uninstall and 4 reports
// that one.
TEST_F(PluginInstallTest, FailedStoreChangesRefreshAndReconcileNothing) {
  install(scriptPackage(QStringLiteral("org.example.kept")));
  PluginController& controller = PluginController::shared();
  ASSERT_EQ(installedIDs(), QStringList{"org.example.kept"});
  // A copy, so it stays usable however the controller's list changes in between.
  const InstalledPlugin kept = controller.installed().at(0);
  // The report is a witness: it would be dropped if the failed uninstall or switch-off were
  // carried over to the automations as if it had worked.
  PluginAutomations::shared().addReport(kept, QStringLiteral("/notes"), QStringLiteral("kept"));

  // Another process holds the store's lock.
  const int lock =
      ::open(QFile::encodeName(storePath() + QStringLiteral("/.lock")).constData(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(lock, 0);
  // A flock belongs to the open file description, so this one also shuts out a second open of the
  // same file within this process, and the test can play the other one. LOCK_NB makes it fail
  // instead of hanging if the lock is taken.
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  const QString sample = folder(QStringLiteral("new.norvelplug"), manifestOf("org.example.new", "1.0.0"));
  controller.loadPackage(QUrl::fromLocalFile(sample), &window);
  nextSheet(1);
  answerSheet(0, 0);
  ASSERT_EQ(dialogs->sheets.size(), 2u);
  // The wording is left open. What counts is that the sheet and the status agree and that neither
  // claims success.
  const QString failure = dialogs->sheets.back().first.informativeText;
  EXPECT_EQ(controller.status(), failure);
  EXPECT_NE(failure, QStringLiteral("Plugin installed."));

  controller.confirmUninstall(kept);
  // Index 2 is the uninstall question, the third sheet, which is there as soon as confirmUninstall
  // returns.
  answerSheet(2, 0);
  ASSERT_EQ(dialogs->sheets.size(), 4u);
  EXPECT_NE(controller.status(), QStringLiteral("Plugin uninstalled."));
  // Sets a known text, so that the failed switch-off has to replace it to pass.
  controller.setStatus(QStringLiteral("kept"));
  controller.setEnabled(kept, false);
  EXPECT_NE(controller.status(), QStringLiteral("kept")) << "the failure is said";
  ::close(lock);

  EXPECT_EQ(installedIDs(), QStringList{"org.example.kept"});
  EXPECT_TRUE(controller.installed().at(0).enabled);
  EXPECT_EQ(PluginAutomations::shared().reports().size(), 1u) << "nothing was reconciled";
  // An empty list of plugins keeps no report, so the shared automations hand nothing on to the
  // next test.
  PluginAutomations::shared().reconcile({});
}

TEST_F(PluginInstallTest, UninstallingCancelsTheRunningCommandFirst) {
  install(scriptPackage(QStringLiteral("org.example.busy")));
  PluginController& controller = PluginController::shared();
  // No command is really running: an id and a phase are all that uninstall needs to see one.
  controller.setRunningID(QUuid::createUuid());
  controller.setPhase(Phase::running);
  controller.uninstall(controller.installed().at(0), &window);
  // The phase is still stopping while the plugin is already gone from the list, so the uninstall
  // does not wait for the run to end.
  EXPECT_EQ(controller.phase(), Phase::stopping);
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin uninstalled."));
  EXPECT_TRUE(controller.installed().isEmpty());
  // No process exists whose end could clear the made-up run, so the test puts the shared
  // controller back to idle itself.
  controller.setRunningID(std::nullopt);
  controller.setPhase(std::nullopt);
}

TEST_F(PluginInstallTest, WithoutAStoreNothingIsAskedOrChanged) {
  // A plain file where the data folder belongs leaves no place for a store. It is written before
  // the test first asks for the controller.
  write(dataHome(), "not a folder");
  PluginController& controller = PluginController::shared();
  ASSERT_EQ(controller.store(), nullptr);
  controller.setStatus(QStringLiteral("earlier"));
  const QString sample = folder(QStringLiteral("sample.norvelplug"), manifestOf("org.example.sample", "1.0.0"));
  controller.loadPackage(QUrl::fromLocalFile(sample), &window);
  ASSERT_EQ(dialogs->sheets.size(), 1u);
  EXPECT_EQ(dialogs->sheets[0].first.informativeText, QStringLiteral("Plugin storage is unavailable."));
  // The other refusals put their sentence in the status as well. This one is said in the sheet
  // alone, and the earlier status stays.
  EXPECT_EQ(controller.status(), QStringLiteral("earlier"));
}

}  // namespace
}  // namespace nv::plugininstalltest
