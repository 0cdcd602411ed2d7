// SPDX-License-Identifier: GPL-3.0-or-later
// The Markdown check on a real X server: the check's own sheet taking the
// focus keeps the check, and focusing another window closes it with the
// document-changed message. The panel here is a plain window-modal dialog
// that shows the panel's text, so the screenshot shows the report over its
// document window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "Platform/window/WindowFrame.h"
#include "tests/App/plugincontrol/MarkdownCheckTestSupport.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

using Case = PluginNativePanel::Model::Content::Case;

// A panel shown as a window-modal dialog on its window, with the text of its content.
class SheetPanel final : public PluginNativePanel {
 public:
  // The dialog is a child of the presentation's window, so Qt deletes it with that window,
  // possibly before this panel goes.
  explicit SheetPanel(const Presentation& presentation)
      : PluginNativePanel(presentation), sheet_(new QDialog(presentation.window)) {
    sheet_->setWindowTitle(presentation.name);
    sheet_->setWindowModality(Qt::WindowModal);
    sheet_->resize(560, 360);
    auto* layout = new QVBoxLayout(sheet_);
    layout->addWidget(new QLabel(presentation.name + QStringLiteral(" \u00B7 Current document \u00B7 read-only")));
    text_ = new QPlainTextEdit;
    text_->setReadOnly(true);
    layout->addWidget(text_);
    // With the dialog as context object, Qt drops the connection when the dialog is destroyed, so
    // refresh never runs on a deleted text widget.
    QObject::connect(&model(), &platform::ObservableObject::didChange, sheet_, [this](const QString& property) {
      if (property == u"content") refresh();
    });
    // The signal reports only later changes, so the content already in the model has to be drawn
    // once by hand.
    refresh();
    sheet_->open();
  }
  // Deletes nothing if the window already took the dialog with it, as the guarded pointer is null
  // by then.
  ~SheetPanel() override { delete sheet_.data(); }
  QDialog* sheet() const { return sheet_; }

 protected:
  // Hides the dialog but does not delete it, so a test can still ask a closed panel's sheet
  // whether it is visible.
  void didClose() override {
    if (sheet_) sheet_->hide();
  }

 private:
  // Content that is neither a plain string nor a message falls through to the running text.
  void refresh() {
    const Model::Content& content = model().content();
    if (const QString* text = content.get<QString>()) {
      text_->setPlainText(*text);
    } else if (const auto* message = content.get<Model::Content::Message>()) {
      text_->setPlainText(message->text);
    } else {
      text_->setPlainText(QStringLiteral("Running Plugin\u2026"));
    }
  }
  QPointer<QDialog> sheet_;
  // Owned by the dialog through its layout, so it is valid only as long as sheet_ is not null.
  QPlainTextEdit* text_ = nullptr;
};

// Replaces the panel factory with one that makes real dialogs and keeps them, so that X focus
// changes act on actual windows.
class MarkdownCheckWindowTest : public testing::MarkdownCheckFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (!testing::xdotool({QStringLiteral("version")})) GTEST_SKIP() << "needs xdotool";
    MarkdownCheckFixture::SetUp();
    PluginNativePanel::setFactory([this](const PluginNativePanel::Presentation& presentation) {
      auto panel = std::make_shared<SheetPanel>(presentation);
      sheets.push_back(panel);
      return panel;
    });
  }
  // Runs after a skipped SetUp too, hence the null checks on controller. The order matters: the
  // check is cancelled and given time to finish, then the controller goes, and only then the
  // panels and the second window.
  void TearDown() override {
    if (controller) controller->cancel();
    testwait::until([&] { return !controller || !controller->isBusy(); });
    controller.reset();
    sheets.clear();
    delete other.data();
    MarkdownCheckFixture::TearDown();
  }

  // The result of xdotool is ignored; what counts is that Qt itself sees the window become active,
  // since the code under test learns of focus through Qt.
  static bool activate(QWidget& window) {
    testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window.winId())});
    return QTest::qWaitForWindowActive(&window);
  }
  static void saveScreen(const QString& name) {
    // Leaves the event loop time to paint before the whole screen is grabbed.
    testwait::run(200);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR)));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") + name));
  }

  // Shared ownership keeps each panel, and so its dialog, alive after the controller has let go of
  // it.
  std::vector<std::shared_ptr<SheetPanel>> sheets;
  QPointer<platform::SceneWindow> other;
};

TEST_F(MarkdownCheckWindowTest, ItsSheetKeepsTheCheckAndAnotherWindowClosesIt) {
  open(QStringLiteral("# Notes\n\n### Deep\n\nSome text.\n"));
  // The controller is rebuilt on a host whose key window and attached sheet come from the running
  // application, while its other parts stay the fixture's.
  controller.reset();
  MarkdownCheckHost real = host();
  real.keyWindow = [] { return platform::WindowEnvironment::shared().currentKeyWindowChange(); };
  real.attachedSheet = MarkdownCheckHost::application().attachedSheet;
  controller = std::make_unique<MarkdownCheckController>(real);

  platform::WindowFrame* frame = document->window.frame();
  frame->move(40, 40);
  other = new platform::SceneWindow(QStringLiteral("document"), QSize(420, 300));
  other->setTitle(QStringLiteral("Other.md"));
  other->setTabbingIdentifier(QStringLiteral("Other.md"));
  other->setContentWidget(new QLabel(QStringLiteral("Another document")));
  other->makeKeyAndOrderFront();
  other->frame()->move(760, 80);
  // The second window was just made key, so the document window must get the focus back before the
  // check starts.
  ASSERT_TRUE(activate(*frame));

  runs->outcomes.push_back(
      testing::checkReply(testing::checkReport(R"({"rule":"MD001","start":9,"end":17,"line":3,"column":1})")));
  run();
  ASSERT_TRUE(testwait::until([&] {
    // The emptiness test comes first because back() on an empty vector is undefined.
    return !sheets.empty() && sheets.back()->model().content() == Case::report && sheets.back()->sheet()->isVisible();
  }));
  QDialog* sheet = sheets.back()->sheet();
  EXPECT_EQ(MarkdownCheckHost::application().attachedSheet(&document->window), sheet);

  // The sheet becoming key leaves the check open.
  ASSERT_TRUE(activate(*sheet));
  // There is no event to wait for when nothing should happen, so this gives a wrongful close time
  // to show up before isOpen is checked.
  testwait::run(200);
  const platform::KeyWindowChange key = platform::WindowEnvironment::shared().currentKeyWindowChange();
  EXPECT_EQ(key.window, sheet);
  EXPECT_EQ(key.sheetParent, &document->window);
  EXPECT_TRUE(controller->isOpen());
  EXPECT_EQ(sheets.back()->model().content(), Case::report);
  saveScreen(QStringLiteral("markdown-check-report.png"));

  // Another window becoming key closes it.
  ASSERT_TRUE(activate(*other->frame()));
  ASSERT_TRUE(testwait::until([&] { return !controller->isOpen(); }));
  EXPECT_EQ(controller->status(),
            QStringLiteral("Markdown check closed because the document changed. Run it again to continue."));
  // Closing and finishing are separate steps: the check can be closed while still busy, so the
  // gate is examined only once it is idle.
  ASSERT_TRUE(testwait::until([&] { return !controller->isBusy(); }));
  EXPECT_FALSE(gate.isHeld());
  // The raw pointer is still good here, because sheets holds the panel and closing only hid its
  // dialog.
  EXPECT_FALSE(sheet->isVisible());
}

}  // namespace
}  // namespace nv
