// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin panel on a scene window: a run's shows answered one at a time
// by the sheet's buttons, the running state after each answer, Escape, the
// window's close and the caller's close answering `cancel` once, updates of
// a report, stray and repeated events dropped, and no dialog left open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <vector>

#include "App/pluginpanels/PluginNativePanel.h"
#include "App/pluginpanels/PluginNativePanelView.h"
#include "App/pluginpanels/PluginPanelSheet.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/window/WindowSheets.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"

namespace nv {
namespace {

using Content = PluginNativePanel::Model::Content;
using Event = PluginNativePanel::Event;
using EventKind = Event::Kind;
using platform::SceneWindow;
using platform::WindowSheets::attachedSheet;

class PluginNativePanelTest : public nv::testing::SceneWindowTest {
 protected:
  // The turn lets posted work finish before the windows are examined. The check uses EXPECT rather
  // than ASSERT, so a dialog left open is reported and the base class still cleans up.
  void TearDown() override {
    testwait::turn();
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (qobject_cast<QDialog*>(window)) {
        EXPECT_FALSE(window->isVisible()) << "a dialog left open";
      }
    }
    SceneWindowTest::TearDown();
  }

  // The name holds both markup and "[*]", which Qt treats as the place of the modified mark in a
  // window title, so a test can check that it arrives literally. The last callback counts into the
  // fixture, so the panel must not report a cancel after the fixture is gone.
  std::shared_ptr<PluginNativePanel> present(SceneWindow* page, PluginNativePanel::Mode mode,
                                             PluginScope scope = PluginScope::document) {
    return PluginNativePanel::present(QStringLiteral("<b>Plugin</b> [*]"), scope, false, page, mode, std::nullopt,
                                      std::nullopt, {}, {}, [this] { ++onCancels; });
  }
  SceneWindow* page() {
    SceneWindow* window = make(QStringLiteral("Document"));
    window->makeKeyAndOrderFront();
    return window;
  }
  // The button is looked up in the sheet's present children, and the result is null if the current
  // content has none by that name. Wait with shows() before clicking.
  static QPushButton* button(const PluginNativePanel& panel, const char* name) {
    return panel.sheet()->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  // Both conditions matter. The content alone does not prove that a caller is ready to take an
  // answer, and an event without a waiting caller is dropped.
  static bool shows(const PluginNativePanel& panel, Content::Case kind) {
    return testwait::until([&] { return panel.model().content() == kind && panel.isWaiting(); });
  }

  // The count runs on across all panels a test presents, so a test that checks several panels must
  // reset it between them.
  int onCancels = 0;
};

// The panel is taken by value, so the coroutine keeps it alive across its suspensions. The answers
// are a plain pointer and must outlive the run.
async::Task<void> driveRun(std::shared_ptr<PluginNativePanel> panel, std::vector<Event>* answers) {
  const PluginForm form = PluginForm::make(
      {{PluginFormField::Text{QStringLiteral("title"), QStringLiteral("Title"), QStringLiteral("Draft"), 20}}});
  answers->push_back(co_await panel->showForm(form));
  answers->push_back(co_await panel->showText(QStringLiteral("result")));
  answers->push_back(co_await panel->showPreview(QStringLiteral("- a\n+ b"), true));
  answers->push_back(co_await panel->showMessage(QStringLiteral("Done."), true));
  PluginWorkspaceAccess::Review review;
  review.path = QStringLiteral("notes/a.md");
  review.afterBytes = 3;
  const QList<PluginWorkspaceAccess::Review> reviews{review};
  answers->push_back(co_await panel->showWorkspaceWrites(reviews));
  PluginNetworkAccess::Approval approval;
  approval.host = QStringLiteral("api.example.com");
  approval.method = QStringLiteral("GET");
  answers->push_back(co_await panel->showNetworkRequest(approval));
  // In the test below, Escape has already closed the panel when this show begins. It returns
  // cancel without waiting, so the run can end instead of hanging.
  answers->push_back(co_await panel->showForm(form));
}

TEST_F(PluginNativePanelTest, ARunIsAnsweredOnceForEachShowAndEscapeEndsIt) {
  SceneWindow* window = page();
  const std::shared_ptr<PluginNativePanel> panel = present(window, PluginNativePanel::Mode::text);
  PluginPanelSheet* sheet = panel->sheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->objectName(), QStringLiteral("norvel.plugin.native"));
  // The title is read from the native window handle because Qt resolves "[*]" on the way there.
  // Finding it intact shows that the placeholder was escaped in the widget's title.
  EXPECT_EQ(sheet->windowHandle()->title(), QStringLiteral("<b>Plugin</b> [*]"));
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  EXPECT_EQ(attachedSheet(window), sheet);
  EXPECT_EQ(panel->model().content(), Content::running);

  // The vector is declared before the task that writes to it through a pointer, so it is destroyed
  // after the task's handle.
  std::vector<Event> answers;
  const auto run = async::spawnOnMain(driveRun(panel, &answers));
  ASSERT_TRUE(shows(*panel, Content::form));
  auto* title = sheet->findChild<QLineEdit*>(QStringLiteral("plugin.parameter.title"));
  ASSERT_NE(title, nullptr);
  // This replaces the default "Draft", so the submitted parameters must come from the field and
  // not from the form's definition.
  title->setText(QStringLiteral("Final"));
  button(*panel, "primary")->click();
  // No turn of the event loop lies between the click and this check. The panel goes back to
  // running within the click itself, before the caller can resume and show its next content.
  EXPECT_EQ(panel->model().content(), Content::running) << "running shows after every answer";
  ASSERT_TRUE(shows(*panel, Content::text));
  button(*panel, "insert")->click();
  EXPECT_EQ(panel->model().content(), Content::running);
  ASSERT_TRUE(shows(*panel, Content::preview));
  button(*panel, "back")->click();
  ASSERT_TRUE(shows(*panel, Content::message));
  button(*panel, "runAgain")->click();
  ASSERT_TRUE(shows(*panel, Content::workspaceWrites));
  // The pointer is kept for the second click, because the first one puts the content back to
  // running and a new lookup by name could find nothing.
  QPushButton* apply = button(*panel, "apply");
  apply->click();
  apply->click();  // the second click finds no waiting caller
  ASSERT_TRUE(shows(*panel, Content::network));
  EXPECT_EQ(onCancels, 0);
  // The key goes to the sheet while the network request waits. It answers that show and closes the
  // panel, which leaves the last form of the run with nowhere to appear.
  QTest::keyClick(sheet, Qt::Key_Escape);
  ASSERT_TRUE(testwait::until([&] { return run.isFinished(); }));

  const PluginParameters submitted{{QStringLiteral("title"), PluginParameterValue::string(QStringLiteral("Final"))}};
  // Seven shows give seven answers. Five come from buttons, the first cancel is Escape answering
  // the network request, and the second is the last form, shown on the closed panel. The doubled
  // apply click adds no entry.
  EXPECT_EQ(answers, (std::vector<Event>{{EventKind::submit, submitted},
                                         {EventKind::insert, {}},
                                         {EventKind::back, {}},
                                         {EventKind::runAgain, {}},
                                         {EventKind::apply, {}},
                                         {EventKind::cancel, {}},
                                         {EventKind::cancel, {}}}));
  // Two answers are cancel, but the callback counts the closing of the panel and not the answers,
  // so it ran once.
  EXPECT_EQ(onCancels, 1);
  EXPECT_EQ(panel->model().content(), Content::closed);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(attachedSheet(window), nullptr);
}

TEST_F(PluginNativePanelTest, EveryWayOfClosingAnswersTheWaitingCallerCancelOnce) {
  struct Case {
    const char* how;
    std::function<void(PluginNativePanel&, SceneWindow&)> close;
    // The number of cancel callbacks expected: 0 when the caller closes the panel itself, and 1
    // when the sheet, the content's button or the page ends it.
    int onCancels;
  };
  const std::vector<Case> cases{
      {"the caller's close", [](PluginNativePanel& panel, SceneWindow&) { panel.close(); }, 0},
      {"the window's close button", [](PluginNativePanel& panel, SceneWindow&) { panel.sheet()->close(); }, 1},
      {"the Cancel of the content", [](PluginNativePanel& panel, SceneWindow&) { button(panel, "cancel")->click(); },
       1},
      {"the page closing", [](PluginNativePanel&, SceneWindow& page) { page.close(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    onCancels = 0;
    // A fresh window is needed for each case, since the last one closes the page itself.
    SceneWindow* window = page();
    const std::shared_ptr<PluginNativePanel> panel = present(window, PluginNativePanel::Mode::text);
    // A QPointer turns null when its widget is deleted. This lets the check after closing tell a
    // hidden sheet from a destroyed one.
    QPointer<PluginPanelSheet> sheet = panel->sheet();
    std::optional<Event> answer;
    PluginNetworkAccess::Approval approval;
    // The lambda captures nothing and gets all it needs as parameters, which the coroutine's frame
    // keeps. Captures would live in the temporary lambda, which is gone at the end of this
    // statement while the coroutine is still suspended.
    const auto waiting =
        async::spawnOnMain([](std::shared_ptr<PluginNativePanel> panel, PluginNetworkAccess::Approval approval,
                              std::optional<Event>* answer) -> async::Task<void> {
          *answer = co_await panel->showNetworkRequest(approval);
        }(panel, approval, &answer));
    ASSERT_TRUE(shows(*panel, Content::network));
    c.close(*panel, *window);
    ASSERT_TRUE(testwait::until([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->kind, EventKind::cancel);
    EXPECT_EQ(onCancels, c.onCancels);
    EXPECT_EQ(panel->model().content(), Content::closed);
    EXPECT_FALSE(panel->model().action());
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isVisible());
    // Closed for good: later closes and events change nothing.
    panel->close();
    panel->handle(Event{EventKind::cancel, {}});
    EXPECT_EQ(onCancels, c.onCancels);
  }
}

TEST_F(PluginNativePanelTest, AReportIsReplacedWhileTheCallerWaitsOnlyInReportMode) {
  SceneWindow* window = page();
  const std::shared_ptr<PluginNativePanel> report = present(window, PluginNativePanel::Mode::report);
  report->updateReport(QStringLiteral("early"));  // no waiting caller: nothing
  EXPECT_EQ(report->model().content(), Content::running);
  int ready = 0;
  std::optional<Event> answer;
  const auto waiting = async::spawnOnMain(
      [](std::shared_ptr<PluginNativePanel> panel, int* ready, std::optional<Event>* answer) -> async::Task<void> {
        *answer = co_await panel->showRunning([panel, ready] {
          // The callback must run after the caller counts as waiting. An update sent from it would
          // otherwise be dropped, like the early one above.
          EXPECT_TRUE(panel->isWaiting());
          ++*ready;
        });
      }(report, &ready, &answer));
  // The content was running before the show began, so the wait here really depends on isWaiting().
  ASSERT_TRUE(shows(*report, Content::running));
  EXPECT_EQ(ready, 1);
  // The flag is set by hand to prove that new report text clears it. A "copied" mark would
  // otherwise refer to the text that was replaced.
  report->model().setCopied(true);
  report->updateReport(QStringLiteral("two issues"));
  EXPECT_FALSE(report->model().copied());
  ASSERT_NE(report->model().content().get<QString>(), nullptr);
  EXPECT_EQ(*report->model().content().get<QString>(), QStringLiteral("two issues"));
  EXPECT_EQ(report->model().content(), Content::report);
  // An update may also change the kind of content, here from report to message, without answering
  // the caller. The false means that "Run Again" is not offered.
  report->updateMessage(QStringLiteral("The document changed."), false);
  EXPECT_EQ(report->model().content(), Content::message);
  // "Run Again" that the message does not offer is ignored; the caller keeps waiting.
  report->model().send(Event{EventKind::runAgain, {}});
  // The loop runs for a while so that a wrongly accepted event would have time to reach the caller
  // before the checks.
  testwait::run(20);
  EXPECT_FALSE(answer.has_value());
  EXPECT_TRUE(report->isWaiting());
  report->close();
  ASSERT_TRUE(testwait::until([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->kind, EventKind::cancel);

  SceneWindow* other = page();
  // In text mode the updates are refused even though a caller is waiting, unlike the early update
  // above, which failed for lack of one.
  const std::shared_ptr<PluginNativePanel> text = present(other, PluginNativePanel::Mode::text);
  std::optional<Event> textAnswer;
  const auto textWaiting = async::spawnOnMain(
      [](std::shared_ptr<PluginNativePanel> panel, std::optional<Event>* answer) -> async::Task<void> {
        *answer = co_await panel->showText(QStringLiteral("result"));
      }(text, &textAnswer));
  ASSERT_TRUE(shows(*text, Content::text));
  text->updateReport(QStringLiteral("report"));
  text->updateMessage(QStringLiteral("message"), true);
  EXPECT_EQ(text->model().content(), Content::text);
  // Text and report content both carry a QString, so the payload is compared as well as the kind.
  EXPECT_EQ(*text->model().content().get<QString>(), QStringLiteral("result"));
  // Closing lets the coroutine finish while textAnswer, which it writes through a pointer, still
  // exists.
  text->close();
  ASSERT_TRUE(testwait::until([&] { return textAnswer.has_value(); }));
}

TEST_F(PluginNativePanelTest, ShowsThatCannotWaitAnswerCancelAtOnce) {
  SceneWindow* window = page();
  const std::shared_ptr<PluginNativePanel> panel = present(window, PluginNativePanel::Mode::text);
  const PluginForm form = PluginForm::make({});

  // A show from a task already cancelled shows nothing.
  std::optional<Event> fromCancelled;
  const auto cancelled = async::spawnOnMain(
      [](std::shared_ptr<PluginNativePanel> panel, PluginForm form, std::optional<Event>* answer) -> async::Task<void> {
        *answer = co_await panel->showForm(form);
      }(panel, form, &fromCancelled));
  // The cancel comes before the test turns the event loop. The show answers cancel and leaves the
  // panel's content as it was, so the panel remains usable for the shows below.
  cancelled.cancel();
  ASSERT_TRUE(testwait::until([&] { return fromCancelled.has_value(); }));
  EXPECT_EQ(fromCancelled->kind, EventKind::cancel);
  EXPECT_EQ(panel->model().content(), Content::running);
  EXPECT_FALSE(panel->isWaiting());

#ifdef QT_NO_DEBUG
  // A second waiter breaks the callers' contract: refused, the first keeps waiting.
  std::optional<Event> first;
  std::optional<Event> second;
  const auto show = [](std::shared_ptr<PluginNativePanel> panel, PluginForm form,
                       std::optional<Event>* answer) -> async::Task<void> { *answer = co_await panel->showForm(form); };
  const auto one = async::spawnOnMain(show(panel, form, &first));
  ASSERT_TRUE(shows(*panel, Content::form));
  const auto two = async::spawnOnMain(show(panel, form, &second));
  ASSERT_TRUE(testwait::until([&] { return second.has_value(); }));
  EXPECT_EQ(second->kind, EventKind::cancel);
  // The refusal answers the second caller alone. The form stays up, and its button then answers
  // the first one with submit.
  EXPECT_FALSE(first.has_value());
  button(*panel, "primary")->click();
  ASSERT_TRUE(testwait::until([&] { return first.has_value(); }));
  EXPECT_EQ(first->kind, EventKind::submit);
#endif

  // Without a window, or on one that already shows a sheet, the panel is closed from the start.
  const std::shared_ptr<PluginNativePanel> nowhere = present(nullptr, PluginNativePanel::Mode::text);
  // The first panel is still open on this window, so its sheet occupies the place. present still
  // returns a panel object in both cases, with a null sheet and closed content.
  const std::shared_ptr<PluginNativePanel> busy = present(window, PluginNativePanel::Mode::text);
  for (const auto& closed : {nowhere, busy}) {
    EXPECT_EQ(closed->sheet(), nullptr);
    EXPECT_EQ(closed->model().content(), Content::closed);
  }
  // The refused panel must not displace or detach the sheet that was there first.
  EXPECT_EQ(attachedSheet(window), panel->sheet());
  panel->close();
}

TEST_F(PluginNativePanelTest, APanelDestroyedWhileACallerWaitsAnswersItCancelLater) {
  SceneWindow* window = page();
  std::shared_ptr<PluginNativePanel> panel = present(window, PluginNativePanel::Mode::text);
  QPointer<PluginPanelSheet> sheet = panel->sheet();
  std::optional<Event> answer;
  // The coroutine gets a raw pointer on purpose. A shared_ptr in its frame would keep the panel
  // alive, and the reset below would not destroy it.
  const auto waiting =
      async::spawnOnMain([](PluginNativePanel* panel, std::optional<Event>* answer) -> async::Task<void> {
        *answer = co_await panel->showMessage(QStringLiteral("Done."), false);
      }(panel.get(), &answer));
  ASSERT_TRUE(shows(*panel, Content::message));
  panel.reset();
  // The destructor does not resume the caller on its own stack, so the coroutine does not run in
  // the middle of the destruction.
  EXPECT_FALSE(answer.has_value()) << "answered on a later turn";
  ASSERT_TRUE(testwait::until([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->kind, EventKind::cancel);
  // Destroying the panel answers the caller but does not count as the user cancelling.
  EXPECT_EQ(onCancels, 0);
  EXPECT_EQ(attachedSheet(window), nullptr);
  // Qt holds back deleteLater deletions until control returns to a suitable event loop level. They
  // are delivered here explicitly, so that the check below does not depend on how the wait loops
  // nest.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sheet.isNull());
}

}  // namespace
}  // namespace nv
