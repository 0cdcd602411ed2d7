// SPDX-License-Identifier: GPL-3.0-or-later
// The Markdown check over scripted runs of the real plugin runtime: the
// states from idle through running, report, message and Run Again back to
// idle; the refusals and start failures; stale results, copies and the
// closing rules (key window, closing window, plugin approval).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include "App/plugincontrol/MarkdownCheckControllerInvocation.h"
#include "Platform/text/TextStorage.h"
#include "Platform/window/WindowEnvironment.h"
#include "tests/App/plugincontrol/MarkdownCheckTestSupport.h"

namespace nv {
namespace {

using Case = PluginNativePanel::Model::Content::Case;
using Kind = PluginNativePanel::Event::Kind;

const QString note = QStringLiteral("# Notes\n\n### Deep\n");
const QByteArray deepHeading = R"({"rule":"MD001","start":9,"end":17,"line":3,"column":1})";
const QString deepHeadingText = QStringLiteral(
    "Locations refer to the Markdown source.\n\n"
    "MD001 \u00B7 Line 3, column 1 \u00B7 Heading levels should increase by one level at a time.");
const QString changed = QStringLiteral("The document changed. Run Markdown Check again to continue.");
const QString closedChanged =
    QStringLiteral("Markdown check closed because the document changed. Run it again to continue.");
const QString closedPlugin = QStringLiteral("Markdown check closed because the installed plugin changed.");
const QString failed = QStringLiteral("Markdown Check could not complete. Your document was not changed.");
const QString tooLarge = QStringLiteral("This document exceeds the 1 MiB plugin input limit.");

class MarkdownCheckControllerTest : public testing::MarkdownCheckFixture {
 protected:
  // Types one character at the end of the note, as the user would.
  void typeCharacter() {
    NativeTextView* view = document->textView();
    view->setSelectedRange(platform::Range(view->textStorage().length(), 0));
    view->insertText(QStringLiteral("x"));
  }
  // Gate releases seen so far.
  int releases = 0;
  void countReleases() {
    QObject::connect(&gate, &platform::ObservableObject::didChange, [this](const QString& property) {
      if (property == u"owner" && !gate.isHeld()) ++releases;
    });
  }
};

TEST_F(MarkdownCheckControllerTest, FromIdleThroughReportMessageAndRunAgainBackToIdle) {
  open(note);
  countReleases();
  runs->outcomes.push_back(testing::checkReply(testing::checkReport(deepHeading)));
  int busyChanges = 0;
  platform::withObservationTracking([&] { (void)controller->isBusy(); }, [&] { ++busyChanges; });

  run();
  EXPECT_TRUE(controller->isBusy());
  EXPECT_EQ(busyChanges, 1);
  EXPECT_TRUE(gate.isHeld());
  ASSERT_TRUE(waitFor(Case::report));
  EXPECT_EQ(shownText(), deepHeadingText);
  EXPECT_EQ(panel()->presentation().mode, PluginNativePanel::Mode::report);
  EXPECT_EQ(panel()->presentation().window, &document->window);
  EXPECT_EQ(panel()->presentation().name, QStringLiteral("Markdown Check"));
  EXPECT_TRUE(controller->status().isEmpty());

  // The input: API 2, the document's exact text, an empty selection and no parameters.
  ASSERT_EQ(runs->inputs.size(), 1u);
  const QJsonObject input = QJsonDocument::fromJson(runs->inputs[0]).object();
  EXPECT_EQ(input.value("api").toInt(), 2);
  EXPECT_EQ(input.value("scope").toString(), QStringLiteral("document"));
  EXPECT_EQ(input.value("text").toString(), note);
  EXPECT_EQ(input.value("selection").toObject(), (QJsonObject{{"start", 0}, {"end", 0}}));
  EXPECT_EQ(input.value("params").toObject(), QJsonObject());
  EXPECT_EQ(input.keys(), (QStringList{"api", "params", "scope", "selection", "text"}));

  // A typed character withdraws the report.
  typeCharacter();
  ASSERT_TRUE(waitFor(Case::message));
  EXPECT_EQ(shownText(), changed);
  EXPECT_TRUE(canRunAgain());
  EXPECT_EQ(controller->status(), changed);

  // Run Again checks the new text.
  ASSERT_TRUE(testwait::until([&] { return document->editor.text == note + u'x'; }));
  runs->outcomes.push_back(testing::checkReply(testing::checkReport("")));
  send(Kind::runAgain);
  ASSERT_TRUE(waitFor(Case::report));
  EXPECT_EQ(shownText(),
            QStringLiteral("Locations refer to the Markdown source.\n\nNo issues found in the enabled checks."));
  EXPECT_TRUE(controller->status().isEmpty());
  ASSERT_EQ(runs->inputs.size(), 2u);
  EXPECT_EQ(QJsonDocument::fromJson(runs->inputs[1]).object().value("text").toString(), note + u'x');

  // Close: back to idle, the gate released once, the status left alone.
  send(Kind::cancel);
  EXPECT_FALSE(controller->isOpen());
  EXPECT_TRUE(controller->isBusy()) << "until the check task has ended";
  ASSERT_TRUE(testwait::until([&] { return !controller->isBusy(); }));
  EXPECT_FALSE(gate.isHeld());
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(shown(), Case::closed);
  EXPECT_TRUE(controller->status().isEmpty());
  EXPECT_EQ(document->editor.text, note + u'x') << "the check changed nothing";
}

TEST_F(MarkdownCheckControllerTest, RefusedStartsChangeNothing) {
  open(note);
  QDialog dialog;
  const struct {
    const char* name;
    std::function<void(MarkdownCheckControllerTest&)> arrange;
    std::function<void(MarkdownCheckControllerTest&)> undo;
  } cases[] = {
      {"gate held", [](auto& t) { t.gate.begin(QUuid::createUuid()); }, [](auto& t) { t.gate.end(*t.gate.owner()); }},
      {"a sheet attached", [&dialog](auto& t) { t.sheet = &dialog; }, [](auto& t) { t.sheet = nullptr; }},
      {"not editable", [](auto& t) { t.editable = false; }, [](auto& t) { t.editable = true; }},
      {"not approved", [](auto& t) { t.approved = false; }, [](auto& t) { t.approved = true; }},
  };
  for (const auto& c : cases) {
    c.arrange(*this);
    const bool held = gate.isHeld();
    run();
    EXPECT_FALSE(controller->isBusy()) << c.name;
    EXPECT_TRUE(controller->status().isEmpty()) << c.name;
    EXPECT_EQ(gate.isHeld(), held) << c.name;
    c.undo(*this);
  }
  MarkdownEditorProxy unbound;
  controller->run(plugin, &unbound, {});
  controller->run(plugin, nullptr, {});
  EXPECT_FALSE(controller->isBusy()) << "no editor, no bound document";
  testwait::run(50);
  EXPECT_TRUE(panels.empty());
  EXPECT_TRUE(runs->inputs.empty());

  // While a check is open a second run does nothing.
  run();
  ASSERT_TRUE(controller->isBusy());
  const size_t opened = panels.size();
  controller->cancel();
  run();
  testwait::run(50);
  EXPECT_EQ(panels.size(), opened);
}

TEST_F(MarkdownCheckControllerTest, TheInputLimitIsTheSourcesUtf8Length) {
  // 1,048,576 bytes: "é" is two. The check opens; its JSON input is over the
  // limit, so the panel says so and offers no Run Again.
  QString atLimit = QStringLiteral("# A\n");
  const QString line = QString(99, QChar(0xE9)) + u'\n';  // 199 bytes
  while (markdowncheck::utf8Length(atLimit) + 199 <= PluginRuntime::inputLimit) atLimit += line;
  atLimit += QString(PluginRuntime::inputLimit - markdowncheck::utf8Length(atLimit), u'a');
  ASSERT_EQ(atLimit.toUtf8().size(), PluginRuntime::inputLimit);
  open(atLimit);
  run();
  ASSERT_TRUE(controller->isBusy());
  ASSERT_TRUE(waitFor(Case::message));
  EXPECT_EQ(shownText(), tooLarge);
  EXPECT_FALSE(canRunAgain());
  EXPECT_TRUE(runs->inputs.empty()) << "refused before the runner";
  send(Kind::cancel);
  ASSERT_TRUE(testwait::until([&] { return !controller->isBusy(); }));

  // One byte more: the status says so, no panel opens and the gate is free.
  const size_t opened = panels.size();
  typeCharacter();
  ASSERT_TRUE(testwait::until([&] { return document->editor.text == atLimit + u'x'; }, 20000));
  run();
  EXPECT_FALSE(controller->isBusy());
  EXPECT_EQ(controller->status(), tooLarge);
  EXPECT_FALSE(gate.isHeld());
  testwait::run(50);
  EXPECT_EQ(panels.size(), opened);
}

TEST_F(MarkdownCheckControllerTest, AHostTextThatDiffersEvenInNormalisationRefusesTheStart) {
  const QString composed = QStringLiteral("Caf\u00E9\n");
  open(composed);
  controller->run(plugin, &document->proxy(), [] { return QStringLiteral("Cafe\u0301\n"); });
  EXPECT_FALSE(controller->isBusy());
  EXPECT_EQ(controller->status(), failed);
  EXPECT_FALSE(gate.isHeld());
  testwait::run(50);
  EXPECT_TRUE(panels.empty());
}

TEST_F(MarkdownCheckControllerTest, FailuresShowTheirSentence) {
  open(note);
  const struct {
    const char* name;
    PluginRunOutcome outcome;
    QString message;
    bool canRunAgain;
  } cases[] = {
      {"a time-out", QStringLiteral("timeout"),
       QStringLiteral("Markdown Check took too long. Run it again to continue."), true},
      {"a crash", QStringLiteral("worker-crashed"), failed, true},
      {"not a text result", QByteArray(R"({"kind":"edits","edits":[]})"), failed, true},
      {"a report that does not fit the source",
       testing::checkReply(testing::checkReport(R"({"rule":"MD001","start":9,"end":17,"line":2,"column":1})")), failed,
       true},
      {"the report's input limit", PluginRunOutcome(QStringLiteral("input-limit")), tooLarge, false},
  };
  for (const auto& c : cases) {
    runs->outcomes.push_back(c.outcome);
    run();
    ASSERT_TRUE(waitFor(Case::message)) << c.name;
    EXPECT_EQ(shownText(), c.message) << c.name;
    EXPECT_EQ(controller->status(), c.message) << c.name;
    EXPECT_EQ(canRunAgain(), c.canRunAgain) << c.name;
    send(Kind::cancel);
    ASSERT_TRUE(testwait::until([&] { return !controller->isBusy(); })) << c.name;
  }
  EXPECT_EQ(document->editor.text, note);
}

TEST_F(MarkdownCheckControllerTest, AFailureAfterADocumentChangeIsNeverShown) {
  open(note);
  run();
  ASSERT_TRUE(testwait::until([&] { return runs->isHolding(); }));
  typeCharacter();
  ASSERT_TRUE(waitFor(Case::message));
  EXPECT_EQ(shownText(), changed);
  // The withdrawn run was cancelled; a late failure finds nothing to say.
  runs->release(QStringLiteral("timeout"));
  testwait::run(100);
  EXPECT_EQ(shownText(), changed);
  EXPECT_EQ(controller->status(), changed);
  EXPECT_TRUE(canRunAgain());
}

TEST_F(MarkdownCheckControllerTest, CopiesOnlyACurrentReport) {
  open(note);
  runs->outcomes.push_back(testing::checkReply(testing::checkReport(deepHeading)));
  run();
  ASSERT_TRUE(waitFor(Case::report));
  QClipboard* clipboard = QGuiApplication::clipboard();

  ASSERT_TRUE(panel()->model().copy());
  EXPECT_TRUE(panel()->model().authorizeCopy()());
  EXPECT_TRUE(panel()->model().copy()());
  const QMimeData* copied = clipboard->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->text(), deepHeadingText) << "exactly the shown text";
  EXPECT_EQ(copied->formats(), QStringList{"text/plain"});

  // Attributes alone leave the report in place.
  document->textView()->textStorage().addAttribute(platform::AttrKey::toolTip, QStringLiteral("tip"),
                                                   platform::Range(0, 2));
  testwait::run(50);
  EXPECT_EQ(shown(), Case::report);

  // A character edit: a copy asked for before the report is withdrawn copies
  // nothing and withdraws it.
  clipboard->setText(QStringLiteral("before"));
  const std::function<bool()> copy = panel()->model().copy();
  typeCharacter();
  EXPECT_FALSE(copy());
  EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
  EXPECT_EQ(shown(), Case::message);
  EXPECT_EQ(shownText(), changed);
}

TEST_F(MarkdownCheckControllerTest, ClosingRules) {
  open(note);
  auto openReport = [&] {
    runs->outcomes.push_back(testing::checkReply(testing::checkReport(deepHeading)));
    run();
    return waitFor(Case::report);
  };
  auto& windows = platform::WindowEnvironment::shared();

  // The check's own sheet becoming key keeps it; another window closes it.
  ASSERT_TRUE(openReport());
  QWidget sheetWidget;
  emit windows.windowBecameKey({&sheetWidget, &document->window});
  emit windows.windowBecameKey({&document->window, nullptr});
  testwait::run(20);
  EXPECT_EQ(shown(), Case::report);
  QWidget other;
  emit windows.windowBecameKey({&other, nullptr});
  EXPECT_EQ(controller->status(), closedChanged);
  ASSERT_TRUE(testwait::until([&] { return !controller->isBusy(); }));
  EXPECT_EQ(shown(), Case::closed);
  EXPECT_FALSE(gate.isHeld());

  // The plugin: still approved changes nothing; no longer approved closes.
  ASSERT_TRUE(openReport());
  controller->installedPluginsDidChange();
  EXPECT_EQ(shown(), Case::report);
  approved = false;
  controller->installedPluginsDidChange();
  EXPECT_EQ(controller->status(), closedPlugin);
  ASSERT_TRUE(testwait::until([&] { return !controller->isBusy(); }));
  approved = true;

  // The window closing closes the check.
  ASSERT_TRUE(openReport());
  platform::NotificationCenter::defaultCenter().post(platform::SceneWindow::willCloseNotification(), &document->window);
  EXPECT_EQ(controller->status(), closedChanged);
  ASSERT_TRUE(testwait::until([&] { return !controller->isBusy(); }));

  // A key window other than the check's when the task looks: it closes before any panel.
  const size_t opened = panels.size();
  key = platform::KeyWindowChange{&other, nullptr};
  run();
  ASSERT_TRUE(testwait::until([&] { return !controller->isBusy(); }));
  EXPECT_EQ(panels.size(), opened);
  EXPECT_EQ(controller->status(), closedChanged);
  key.reset();

  // Cancelling leaves the status as it was.
  ASSERT_TRUE(openReport());
  typeCharacter();
  ASSERT_TRUE(waitFor(Case::message));
  controller->cancel();
  ASSERT_TRUE(testwait::until([&] { return !controller->isBusy(); }));
  EXPECT_EQ(controller->status(), changed);
  EXPECT_FALSE(gate.isHeld());

  // A controller that goes while its check is open ends the check itself.
  ASSERT_TRUE(openReport());
  controller.reset();
  EXPECT_FALSE(gate.isHeld());
  EXPECT_EQ(shown(), Case::closed);
  testwait::run(50);
}

}  // namespace
}  // namespace nv
