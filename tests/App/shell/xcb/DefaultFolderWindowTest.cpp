// SPDX-License-Identifier: GPL-3.0-or-later
// The default folder's recovery on a real X server, through the real alert
// and folder panel: a first run whose folder cannot be made shows the
// alert; a click on "Retry" shows it again, a click on "Choose Folder"
// opens the panel (next to the folder that failed), and the folder typed
// into it is stored, seeded and opened. Escape cancels, no second modal
// dialog opens over the alert, and a stray panel is closed by
// closeOpenPanels().
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "App/shell/DefaultFolder.h"
#include "Platform/files/StoredValues.h"
#include "Platform/window/Dialogs.h"
#include "tests/App/shell/ShellSandbox.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

class DefaultFolderWindowTest : public nv::testing::ShellSandbox {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    ShellSandbox::SetUp();
    DefaultFolder::isOpening() = false;
    // Should a step miss its dialog, the dialogs left up are closed in the
    // end, so that the test fails rather than waits for ever.
    rescue_ = std::make_unique<QTimer>();
    rescue_->setInterval(200);
    QObject::connect(rescue_.get(), &QTimer::timeout, [this] {
      if (!rescueClock_.hasExpired(30000)) return;
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    rescueClock_.start();
    rescue_->start();
  }
  void TearDown() override {
    rescue_.reset();
    ShellSandbox::TearDown();
  }

  // Calls `step` from inside the running modal loops every few
  // milliseconds until it answers true.
  static void whileModal(std::function<bool()> step) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(step)] {
      timer->stop();
      if (step()) {
        timer->deleteLater();
      } else {
        timer->start();
      }
    });
    timer->start();
  }
  template <class Dialog>
  static Dialog* shownModal(QWidget* other = nullptr) {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog == other || !dialog->isVisible() || !dialog->windowHandle() ||
        !dialog->windowHandle()->isExposed()) {
      return nullptr;
    }
    return dialog;
  }
  static QPushButton* buttonTitled(QWidget& dialog, const QString& title) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
      if (button->text() == title && button->isVisible()) return button;
    }
    return nullptr;
  }
  static void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

 private:
  std::unique_ptr<QTimer> rescue_;
  QElapsedTimer rescueClock_;
};

TEST_F(DefaultFolderWindowTest, RecoveryAlertRetriesThenChoosesAFolderThroughThePanel) {
  const QString standard = inHome(QStringLiteral("Documents/Norvel"));
  makeFile(QStringLiteral("Documents/Norvel"), "in the way");
  const QString other = makeFolder(QStringLiteral("Elsewhere"));

  enum class Stage { firstAlert, secondAlert, panel, done };
  Stage stage = Stage::firstAlert;
  QPointer<QMessageBox> firstBox;
  QString alertText;
  QStringList buttonsShown;
  int panelsWhileShown = 0;
  QString panelTitle;
  QString panelFolder;
  bool panelMessageShown = false;
  whileModal([&] {
    switch (stage) {
      case Stage::firstAlert: {
        auto* box = shownModal<QMessageBox>();
        if (!box) return false;
        alertText = box->text() + u'|' + box->informativeText();
        for (QAbstractButton* button : box->buttons()) buttonsShown.append(button->text());
        testshot::save(*box, QStringLiteral("default-folder-recovery-alert.png"));
        firstBox = box;
        QPushButton* retry = buttonTitled(*box, QStringLiteral("Retry"));
        if (!retry) return true;
        click(retry);
        stage = Stage::secondAlert;
        return false;
      }
      case Stage::secondAlert: {
        auto* box = shownModal<QMessageBox>(firstBox);
        if (!box) return false;
        QPushButton* choose = buttonTitled(*box, QStringLiteral("Choose Folder"));
        if (!choose) return true;
        click(choose);
        stage = Stage::panel;
        return false;
      }
      case Stage::panel: {
        auto* panel = shownModal<QFileDialog>();
        if (!panel) return false;
        panelsWhileShown = int(platform::Dialogs::shared().openPanels().size());
        panelTitle = panel->windowTitle();
        panelFolder = platform::paths::canonical(panel->directory().absolutePath());
        for (QLabel* label : panel->findChildren<QLabel*>()) {
          if (label->text() == panelTitle && label->isVisible()) panelMessageShown = true;
        }
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return true;
        // Typed inside its parent folder: a typed "/" makes the panel load
        // that folder in the background and clear the name field later.
        panel->setDirectory(QFileInfo(other).absolutePath());
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QFileInfo(other).fileName());
        testshot::save(*panel, QStringLiteral("default-folder-choose-panel.png"));
        QPushButton* accept = buttonTitled(*panel, QStringLiteral("Choose"));
        if (!accept) return true;
        click(accept);
        stage = Stage::done;
        return true;
      }
      case Stage::done:
        return true;
    }
    return true;
  });

  DefaultFolder::openDefault(*defaults);

  EXPECT_EQ(stage, Stage::done);
  EXPECT_TRUE(alertText.startsWith(QStringLiteral("Could not set up the default folder|") + standard + "\n\n"))
      << alertText.toStdString();
  EXPECT_EQ(buttonsShown, (QStringList{"Retry", "Choose Folder", "Cancel"}));
  EXPECT_EQ(panelsWhileShown, 1);
  EXPECT_EQ(panelTitle, QStringLiteral("Choose the folder to open when nothing else is open."));
  EXPECT_TRUE(panelMessageShown);
  // It starts next to the folder that failed, which is a file.
  EXPECT_EQ(panelFolder, inHome(QStringLiteral("Documents")));
  EXPECT_TRUE(platform::Dialogs::shared().openPanels().isEmpty());
  EXPECT_EQ(platform::storedString(*defaults, DefaultFolder::pathKey()), other);
  EXPECT_EQ(platform::storedBool(*defaults, DefaultFolder::seededKey()), true);
  ASSERT_EQ(queued().size(), 1);
  EXPECT_EQ(queued().first().first, other);
  EXPECT_TRUE(QFileInfo(queued().first().second).isFile());
}

TEST_F(DefaultFolderWindowTest, EscapeCancelsTheAlertNothingNestsAndStrayPanelsCanBeClosed) {
  makeFile(QStringLiteral("Documents/Norvel"), "in the way");
  bool escaped = false;
  int nestedAnswer = 0;
  QStringList nestedPanel{QStringLiteral("unset")};
  whileModal([&] {
    auto* box = shownModal<QMessageBox>();
    if (!box) return false;
    // Another modal dialog asked for meanwhile is not shown.
    nestedAnswer = platform::Dialogs::shared().runAlert({QStringLiteral("Nested"), {}, {}, 0, false, {}});
    nestedPanel = platform::Dialogs::shared().runOpenPanel({});
    QTest::keyClick(box, Qt::Key_Escape);
    escaped = true;
    return true;
  });
  DefaultFolder::openDefault(*defaults);
  EXPECT_TRUE(escaped);
  EXPECT_EQ(nestedAnswer, platform::Dialogs::noButton);
  EXPECT_TRUE(nestedPanel.isEmpty());
  EXPECT_TRUE(queued().isEmpty());
  EXPECT_FALSE(platform::storedBool(*defaults, DefaultFolder::seededKey()).value_or(false));

  bool closed = false;
  whileModal([&] {
    if (!shownModal<QFileDialog>()) return false;
    platform::Dialogs::shared().closeOpenPanels();
    closed = true;
    return true;
  });
  EXPECT_FALSE(DefaultFolder::chooseAndStore(*defaults));
  EXPECT_TRUE(closed);
  EXPECT_FALSE(defaults->contains(DefaultFolder::pathKey()));
}

}  // namespace
}  // namespace nv
