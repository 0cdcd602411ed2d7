// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace document pane and the preview pane in a real window on an X
// server: a synced document with an error and a conflict shows both banners
// above the editor, a real click on "Retry" with the store mended clears
// the error, "View Versions…" opens the sheet on the window; the disk
// banner in a narrow window wraps its message beside whole buttons; the
// preview pane shows a picture fitted under its header.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <cerrno>
#include <iostream>

#include "App/notes/DocumentIndex.h"
#include "App/shell/CloudVersionsView.h"
#include "App/shell/WorkspaceBanner.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "App/shell/WorkspacePreviewPane.h"
#include "Editor/workspace/CloudWorkspace.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/Localization.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WorkspaceSessionSandbox.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

// A click at the widget's centre through the X server, else a synthetic one.
void panesClick(QWidget& widget) {
  const QPoint at = widget.mapToGlobal(widget.rect().center());
  if (testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                        QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")})) {
    return;
  }
  std::cerr << "xdotool could not click; sending the click through QTest\n";
  QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
}

class WorkspacePanesWindowTest : public testing::WorkspaceSessionSandbox {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    WorkspaceSessionSandbox::SetUp();
    ASSERT_TRUE(QDir().mkpath(path("ws")));
    write(ws("Travel plans.md"), "# Travel plans\n\nRome in May.\n");
    ASSERT_TRUE(CloudWorkspace(ws()).enable());
  }
  void TearDown() override {
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    WorkspaceSessionSandbox::TearDown();
  }
  void showWindow(QWidget* content) {
    window = new platform::SceneWindow(QStringLiteral("workspace"), QSize(900, 560));
    window->setTitle(QStringLiteral("Travel plans"));
    window->setContentWidget(content);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->frame()));
  }

  DocumentIndex index;
  EditorSide side;
  std::unique_ptr<platform::UserDefaults> standard = platform::UserDefaults::inMemory();
  std::unique_ptr<platform::UserDefaults> look = platform::UserDefaults::inMemory();
  QPointer<platform::SceneWindow> window;
};

TEST_F(WorkspacePanesWindowTest, BannersOverTheEditorAndARealClickOnRetry) {
  session = std::make_unique<WorkspaceSession>(path("ws"), WorkspaceFileOperations(), false);
  ASSERT_TRUE(session->open(ws("Travel plans.md"), false));
  WorkspaceDocument& document = *session->document();
  // Another machine saved first, then this one: two versions.
  auto other = WorkspaceDocument::make(ws("Travel plans.md"), CloudWorkspace(ws()));
  ASSERT_TRUE(other);
  other.value()->setText(QStringLiteral("# Travel plans\n\nLisbon in June.\n"));
  ASSERT_TRUE(other.value()->save());
  document.setText(QStringLiteral("# Travel plans\n\nRome in May, then Naples.\n"));
  ASSERT_TRUE(document.save());
  // The store's marker turns foreign: reading through it fails.
  write(ws(".norvel-sync/format"), "other");
  EXPECT_FALSE(document.reloadIfChangedOnDisk());
  ASSERT_TRUE(document.cloudError());

  WorkspaceDocumentPane::Inputs in;
  in.document = &document;
  in.editorID = session->editorID();
  in.isActive = true;
  in.canEdit = session->editingValidity(document);
  in.index = &index;
  in.open = [](const QString&) {};
  auto* pane = new WorkspaceDocumentPane(in, side, MarkdownEditorPane::Suites{standard.get(), look.get()});
  showWindow(pane);
  ASSERT_TRUE(testwait::until([&] { return pane->editor().coordinator() != nullptr; }));
  ASSERT_TRUE(pane->errorBanner()->isVisible());
  ASSERT_TRUE(pane->conflictBanner()->isVisible());
  EXPECT_LT(pane->errorBanner()->geometry().bottom(), pane->conflictBanner()->geometry().top());
  EXPECT_LE(pane->conflictBanner()->geometry().bottom(), pane->editor().geometry().top());
  EXPECT_EQ(pane->errorBanner()->text(), localizedDescription(*document.cloudError()));
  testshot::save(*window->frame(), QStringLiteral("workspace-document-banners.png"));

  // Mended, a click on "Retry" reads the store again and the error goes.
  write(ws(".norvel-sync/format"), CloudWorkspace::markerBytes());
  panesClick(*pane->errorBanner()->button());
  ASSERT_TRUE(testwait::until([&] { return !document.cloudError(); }));
  ASSERT_TRUE(testwait::until([&] { return pane->errorBanner()->isHidden(); }));
  EXPECT_TRUE(pane->conflictBanner()->isVisible());
  // The layout moves the banner up once it has handled the hidden one.
  EXPECT_TRUE(testwait::until([&] { return pane->conflictBanner()->geometry().top() == 0; }))
      << pane->conflictBanner()->geometry().top();
  testshot::save(*window->frame(), QStringLiteral("workspace-document-retried.png"));

  panesClick(*pane->conflictBanner()->button());
  ASSERT_TRUE(testwait::until([&] { return pane->versionsView() && pane->versionsView()->isVisible(); }));
  CloudVersionsView* sheet = pane->versionsView();
  EXPECT_EQ(sheet->parentWidget(), window->frame());
  EXPECT_EQ(sheet->picker()->count(), 2);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
  testshot::save(*sheet, QStringLiteral("workspace-versions-sheet.png"));
  QTest::keyClick(sheet, Qt::Key_Escape);
  EXPECT_TRUE(testwait::until([&] { return !pane->cloudConflict(); }));
}

// A 690-point window, the disk banner for a refused save (one button) and
// for an outside change (three): the message wraps into the lines it needs
// beside the buttons, and every button shows its whole title inside the
// banner.
TEST_F(WorkspacePanesWindowTest, TheDiskBannerWrapsBesideWholeButtonsInANarrowWindow) {
  ASSERT_TRUE(QDir().mkpath(path("plain")));
  const QString note = path("plain/Notes.md");
  write(note, "# Notes\n");
  auto made = WorkspaceDocument::make(note, std::nullopt);
  ASSERT_TRUE(made);
  std::unique_ptr<WorkspaceDocument> document = std::move(made).value();
  document->setWriter([](const QString& file, QByteArrayView, const platform::BeforeReplacing&) {
    return platform::FileResult<void>(platform::FileError::posix(EROFS, file));
  });
  WorkspaceDocumentPane::Inputs in;
  in.document = document.get();
  in.editorID = QStringLiteral("narrow");
  in.isActive = true;
  in.canEdit = [] { return true; };
  in.index = &index;
  in.open = [](const QString&) {};
  auto* pane = new WorkspaceDocumentPane(in, side, MarkdownEditorPane::Suites{standard.get(), look.get()});
  window = new platform::SceneWindow(QStringLiteral("workspace"), QSize(690, 560));
  window->setTitle(QStringLiteral("Notes"));
  window->setContentWidget(pane);
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->frame()));
  ASSERT_TRUE(testwait::until([&] { return pane->editor().coordinator() != nullptr; }));
  ASSERT_LE(window->frame()->width(), 700);

  WorkspaceBanner* banner = pane->diskBanner();
  const auto expectWholeAndWrapped = [&](int buttons, const QString& shot) {
    ASSERT_TRUE(testwait::until([&] { return banner->isVisible(); }));
    // Laid out at the window's width.
    testwait::run(100);
    EXPECT_LE(banner->geometry().right(), pane->width() - 1);
    QList<QPushButton*> shown;
    for (QPushButton* button : banner->findChildren<QPushButton*>())
      if (button->isVisible()) shown.append(button);
    ASSERT_EQ(shown.size(), buttons);
    for (QPushButton* button : shown) {
      SCOPED_TRACE(button->text().toStdString());
      EXPECT_TRUE(banner->rect().contains(button->geometry())) << "inside the banner";
      EXPECT_GE(button->width(), button->sizeHint().width()) << "its whole title";
      EXPECT_LT(banner->label()->geometry().right(), button->geometry().left()) << "beside the message";
    }
    QLabel* message = banner->label();
    EXPECT_GE(message->height(), message->heightForWidth(message->width())) << "every line of the message shows";
    EXPECT_GT(message->height(), message->fontMetrics().lineSpacing() * 3 / 2) << "wrapped: " << message->width();
    testshot::save(*window->frame(), shot);
  };

  document->setText(QStringLiteral("# Notes\n\nTyped while the disk refuses.\n"));
  ASSERT_FALSE(document->save());
  expectWholeAndWrapped(1, QStringLiteral("disk-banner-refused-690.png"));

  document->setWriter({});
  write(note, "# Notes\n\nWritten by another program.\n");
  EXPECT_FALSE(document->reloadIfChangedOnDisk());
  ASSERT_EQ(document->diskConflict(), DiskConflict::changedOnDisk);
  ASSERT_TRUE(testwait::until([&] { return banner->button()->text() == QStringLiteral("Keep My Version"); }));
  expectWholeAndWrapped(3, QStringLiteral("disk-banner-changed-690.png"));
  delete window.data();
  QCoreApplication::processEvents();
}

TEST_F(WorkspacePanesWindowTest, TheChangedOnDiskBannerInJapaneseAndChineseKeepsTheWindowHeight) {
  ASSERT_TRUE(QDir().mkpath(path("plain")));
  const QString note = path("plain/Notes.md");
  for (const QString language : {QStringLiteral("ja"), QStringLiteral("zh_CN"), QStringLiteral("en")}) {
    SCOPED_TRACE(language.toStdString());
    // English is the sources' own: it has no catalogue to install.
    const bool installed = platform::Localization::setLanguage(language);
    if (language != QStringLiteral("en")) ASSERT_TRUE(installed);
    write(note, "# Notes\n");
    auto made = WorkspaceDocument::make(note, std::nullopt);
    ASSERT_TRUE(made);
    std::unique_ptr<WorkspaceDocument> document = std::move(made).value();
    WorkspaceDocumentPane::Inputs in;
    in.document = document.get();
    in.editorID = QStringLiteral("tall-") + language;
    in.isActive = true;
    in.canEdit = [] { return true; };
    in.index = &index;
    in.open = [](const QString&) {};
    auto* pane = new WorkspaceDocumentPane(in, side, MarkdownEditorPane::Suites{standard.get(), look.get()});
    window = new platform::SceneWindow(QStringLiteral("workspace"), QSize(900, 760));
    window->setTitle(QStringLiteral("Notes"));
    window->setContentWidget(pane);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->frame()));
    ASSERT_TRUE(testwait::until([&] { return pane->editor().coordinator() != nullptr; }));
    const QSize before = window->frame()->size();

    document->setText(QStringLiteral("# Notes\n\nTyped here.\n"));
    write(note, "# Notes\n\nWritten by another program.\n");
    EXPECT_FALSE(document->reloadIfChangedOnDisk());
    ASSERT_EQ(document->diskConflict(), DiskConflict::changedOnDisk);
    WorkspaceBanner* banner = pane->diskBanner();
    ASSERT_TRUE(testwait::until([&] { return banner->isVisible(); }));
    testwait::run(300);
    EXPECT_EQ(window->frame()->size(), before);
    QLabel* message = banner->label();
    EXPECT_LE(banner->geometry().right(), pane->width() - 1);
    EXPECT_GE(message->height(), message->heightForWidth(message->width())) << "every line of the message shows";
    EXPECT_LT(banner->height(), before.height() / 3);
    testshot::save(*window->frame(), QStringLiteral("disk-banner-%1.png").arg(language));
    delete window.data();
    QCoreApplication::processEvents();
  }
}

TEST_F(WorkspacePanesWindowTest, APictureUnderThePreviewHeader) {
  QImage picture(320, 200, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixelColor(x, y, QColor(x * 255 / 320, 90, y * 255 / 200));
  const WorkspaceDisplay display =
      WorkspaceDisplay::ofImage({QUrl::fromLocalFile(ws("sunset.png")), WorkspaceImagePreview::Phase::ready(picture)});
  int returns = 0;
  auto* pane = new WorkspacePreviewPane([display] { return display; }, [&] { ++returns; }, look.get());
  showWindow(pane);
  ASSERT_NE(pane->content(), nullptr);
  EXPECT_EQ(pane->content()->accessibleName(), QStringLiteral("sunset.png"));
  EXPECT_TRUE(pane->backButton()->isVisible());
  EXPECT_LT(pane->backButton()->geometry().bottom(), pane->content()->geometry().top());
  testshot::save(*window->frame(), QStringLiteral("workspace-image-preview.png"));
  panesClick(*pane->backButton());
  EXPECT_TRUE(testwait::until([&] { return returns == 1; }));
}

}  // namespace
}  // namespace nv
