// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin panel's sheet over a document window on a real X server, driven
// by real keys: Return submits a valid form and does nothing while a value
// is too long or while a network request shows; Escape cancels; closing the
// sheet's window calls onCancel before the waiting caller hears `cancel`.
// Screenshots show the sheet over its window with the form and a report.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <memory>
#include <optional>

#include "App/pluginpanels/PluginNativePanel.h"
#include "App/pluginpanels/PluginPanelSheet.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowSheets.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"
#include "tests/support/WindowInput.h"

namespace nv {
namespace {

using Content = PluginNativePanel::Model::Content;
using Event = PluginNativePanel::Event;
using EventKind = Event::Kind;

// The whole screen, so the sheet shows over its window.
void saveScreen(const QString& name) {
  // Gives the windows time to paint, since the grab takes whatever is on the screen at that
  // moment.
  testwait::run(100);
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  // A failed assertion returns from this helper only; the calling test carries on.
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR)));
  EXPECT_TRUE(shot.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") + name));
}

// Awaits one show and keeps its answer.
struct Waiter {
  // Stays empty until the awaited show finishes, which is how the tests tell "still waiting" from
  // an answer of any kind.
  std::optional<Event> answer;
  async::TaskHandle<void> task;

  void start(async::Task<Event> show) {
    // One Waiter serves several shows in a row. Without this, answered() would succeed at once on
    // the previous answer.
    answer.reset();
    // The lambda captures nothing and takes the task and `self` as parameters, because a coroutine
    // keeps its parameters in its frame while the lambda object itself is gone after this
    // statement. The Waiter is held by pointer, so it must stay in place until the show has
    // answered.
    task = async::spawnOnMain([](async::Task<Event> show, Waiter* self) -> async::Task<void> {
      self->answer = co_await std::move(show);
    }(std::move(show), this));
  }
  bool answered() {
    return testwait::until([&] { return answer.has_value(); });
  }
};

class PluginPanelSheetWindowTest : public nv::testing::SceneWindowTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    page_ = make(QStringLiteral("Notes.md"));
    page_->frame()->resize(900, 700);
    page_->frame()->move(60, 40);
    ASSERT_TRUE(activate(*page_));
    panel_ = PluginNativePanel::present(
        QStringLiteral("Word <b>Count</b>"), PluginScope::document, false, page_, PluginNativePanel::Mode::report,
        QStringLiteral("Notes"), QStringLiteral("Read the current document"), [] { return true; }, [] { return true; },
        [this] {
          ++onCancels_;
          if (waiter_) answeredAtCancel_ = waiter_->answer.has_value();
        });
    ASSERT_NE(panel_->sheet(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_->sheet()));
  }
  void TearDown() override {
    // The panel is null when SetUp skipped before presenting it. Otherwise this also runs after a
    // test has already closed the panel.
    if (panel_) panel_->close();
    panel_.reset();
    // Lets work queued by the close run before the search for dialogs still visible.
    testwait::turn();
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (qobject_cast<QDialog*>(window)) {
        EXPECT_FALSE(window->isVisible()) << "a dialog left open";
      }
    }
    SceneWindowTest::TearDown();
  }

  bool shows(Content::Case kind) {
    // The content alone is not enough: the show runs in a spawned task, and a key sent next must
    // meet a caller that is already waiting.
    return testwait::until([&] { return panel_->model().content() == kind && panel_->isWaiting(); });
  }

  platform::SceneWindow* page_ = nullptr;
  std::shared_ptr<PluginNativePanel> panel_;
  int onCancels_ = 0;
  // Not owned: it points at a local of the test body, which must set it back to null before
  // returning because TearDown closes the panel and the cancel callback reads it.
  Waiter* waiter_ = nullptr;
  // Empty until onCancel runs with a waiter registered, so comparing it with false also fails if
  // the callback never came.
  std::optional<bool> answeredAtCancel_;
};

TEST_F(PluginPanelSheetWindowTest, ReturnSubmitsOnlyAValidFormAndEscapeCancels) {
  PluginPanelSheet& sheet = *panel_->sheet();
  EXPECT_EQ(platform::WindowSheets::attachedSheet(page_), &sheet);
  EXPECT_EQ(sheet.windowHandle()->transientParent(), page_->frame()->windowHandle());
  const QRect frame = page_->frame()->frameGeometry();
  // Two pixels of tolerance cover the rounding of halved widths.
  EXPECT_NEAR(sheet.frameGeometry().center().x(), frame.center().x(), 2) << "centred on its window";
  EXPECT_GE(sheet.geometry().top(), frame.top());

  // The 8 is the title's length limit: "Too long!" has nine characters and is refused, "Too long"
  // has eight and passes.
  const PluginForm form = PluginForm::make(
      {{PluginFormField::Text{QStringLiteral("title"), QStringLiteral("Title"), QStringLiteral("Draft"), 8}},
       {PluginFormField::Toggle{QStringLiteral("count"), QStringLiteral("Count words in headings"), true}},
       {PluginFormField::Dropdown{QStringLiteral("unit"),
                                  QStringLiteral("Unit"),
                                  QStringLiteral("words"),
                                  {{QStringLiteral("words"), QStringLiteral("Words")},
                                   {QStringLiteral("chars"), QStringLiteral("Characters")}}}}});
  Waiter waiter;
  waiter.start(panel_->showForm(form));
  ASSERT_TRUE(shows(Content::form));
  auto* title = sheet.findChild<QLineEdit*>(QStringLiteral("plugin.parameter.title"));
  ASSERT_NE(title, nullptr);
  testwait::run(100);
  testing::WindowInput input(sheet);
  title->setFocus();
  // Selects the initial "Draft", so that the typed text replaces it instead of being added to it.
  input.key(QStringLiteral("ctrl+a"), Qt::Key_A, Qt::ControlModifier);
  input.type(QStringLiteral("Too long!"));
  // The field keeps all nine characters, so the limit blocks the submit and not the typing.
  EXPECT_EQ(title->text(), QStringLiteral("Too long!"));
  saveScreen(QStringLiteral("plugin-panel-sheet-form.png"));
  input.key(QStringLiteral("Return"), Qt::Key_Return);
  // There is no event to wait for when nothing should happen, so a fixed time passes before the
  // answer is checked.
  testwait::run(100);
  EXPECT_FALSE(waiter.answer.has_value()) << "Return while a value is too long";
  // Removes the "!" and brings the title down to exactly the limit, which shows that the limit
  // itself is allowed.
  input.key(QStringLiteral("BackSpace"), Qt::Key_Backspace);
  input.key(QStringLiteral("Return"), Qt::Key_Return);
  ASSERT_TRUE(waiter.answered());
  EXPECT_EQ(waiter.answer->kind, EventKind::submit);
  EXPECT_EQ(waiter.answer->parameters.constFind(QStringLiteral("title"))->asString()->toStdString(), "Too long");
  // Submitting answers the caller but leaves the panel open, now in its running state, ready for
  // the next show.
  EXPECT_EQ(panel_->model().content(), Content::running);

  PluginNetworkAccess::Approval approval;
  approval.host = QStringLiteral("api.example.com");
  approval.url = QStringLiteral("https://api.example.com/v1/count");
  approval.method = QStringLiteral("GET");
  approval.headers = {{QStringLiteral("Cache-Control"), QStringLiteral("no-store")}};
  waiter.start(panel_->showNetworkRequest(approval));
  ASSERT_TRUE(shows(Content::network));
  input.key(QStringLiteral("Return"), Qt::Key_Return);
  testwait::run(100);
  EXPECT_FALSE(waiter.answer.has_value()) << "Return sends no request";
  EXPECT_EQ(onCancels_, 0);
  // The same waiter is still pending after the ignored Return, so this Escape is what ends the
  // request, with one call of onCancel.
  input.key(QStringLiteral("Escape"), Qt::Key_Escape);
  ASSERT_TRUE(waiter.answered());
  EXPECT_EQ(waiter.answer->kind, EventKind::cancel);
  EXPECT_EQ(onCancels_, 1);
  // Polled, as the sheet may disappear a little after the answer arrives.
  EXPECT_TRUE(testwait::until([&] { return !sheet.isVisible(); }));
  EXPECT_EQ(platform::WindowSheets::attachedSheet(page_), nullptr);
}

TEST_F(PluginPanelSheetWindowTest, ClosingTheSheetWindowCallsOnCancelThenAnswersCancel) {
  PluginPanelSheet& sheet = *panel_->sheet();
  Waiter waiter;
  // Registered before the show starts, so the cancel callback can look at the answer whenever it
  // runs.
  waiter_ = &waiter;
  waiter.start(panel_->showRunning({}));
  ASSERT_TRUE(shows(Content::running));
  // The report replaces the running content while the showRunning call is still pending; the close
  // below is what answers it.
  panel_->updateReport(
      QStringLiteral("Line 3, column 1: Heading levels should only increase by one.\n"
                     "Line 9, column 14: Link text is empty.\n"
                     "Line 12, column 1: Image has no alternative text: <img src=\"chart.png\">\n"));
  EXPECT_EQ(panel_->model().content(), Content::report);
  saveScreen(QStringLiteral("plugin-panel-sheet-report.png"));

  EXPECT_EQ(onCancels_, 0);
  // Closes the native window instead of calling the panel's own close(), so the panel has to learn
  // of it from the window.
  sheet.windowHandle()->close();
  ASSERT_TRUE(waiter.answered());
  EXPECT_EQ(waiter.answer->kind, EventKind::cancel);
  EXPECT_EQ(onCancels_, 1);
  EXPECT_EQ(answeredAtCancel_, false) << "onCancel runs before the caller hears cancel";
  waiter_ = nullptr;
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(panel_->model().content(), Content::closed);
}

}  // namespace
}  // namespace nv
