// SPDX-License-Identifier: GPL-3.0-or-later
// Sheets on scene windows: one at a time per page, ended once by code, by
// the dialog finishing or by the page closing, and alerts on the page seen
// as its attached sheet.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <memory>

#include "Platform/window/Dialogs.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowSheets.h"
#include "tests/support/SceneWindows.h"

namespace nv::platform {
namespace {

using WindowSheetsTest = nv::testing::SceneWindowTest;

TEST_F(WindowSheetsTest, ShowsOneWindowModalSheetPerPageAndEndsItOnce) {
  SceneWindow* page = make(QStringLiteral("A"));
  SceneWindow* other = make(QStringLiteral("B"));
  page->makeKeyAndOrderFront();
  // The test keeps ownership throughout, even while the sheet is a child of the page.
  auto sheet = std::make_unique<QDialog>();
  sheet->resize(200, 100);
  QDialog second;
  int ended = 0;
  ASSERT_TRUE(WindowSheets::begin(page, sheet.get(), [&ended] { ++ended; }));
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_TRUE(sheet->isWindow());
  EXPECT_EQ(sheet->parentWidget(), page);
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  // The lookup is per page, so the other window must not report this sheet.
  EXPECT_EQ(WindowSheets::attachedSheet(page), sheet.get());
  EXPECT_EQ(WindowSheets::attachedSheet(other), nullptr);
  // The page holds its sheet: neither a second sheet nor the same one again.
  EXPECT_FALSE(WindowSheets::begin(page, &second, [] { ADD_FAILURE() << "a refused sheet never ends"; }));
  EXPECT_FALSE(second.isVisible());
  // A sheet that is already attached cannot be begun on a second page, even though that page is
  // free.
  EXPECT_FALSE(WindowSheets::begin(other, sheet.get(), {}));
  EXPECT_FALSE(WindowSheets::begin(nullptr, &second, {}));
  EXPECT_FALSE(WindowSheets::begin(page, nullptr, {}));

  WindowSheets::end(sheet.get());
  // The second call finds the sheet no longer attached and must not run the callback again, hence
  // a count of 1.
  WindowSheets::end(sheet.get());
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(sheet->isVisible());
  // Left as a child, the sheet would be deleted along with the page although the unique_ptr still
  // owns it.
  EXPECT_EQ(sheet->parentWidget(), nullptr) << "given back to its owner";
  EXPECT_EQ(WindowSheets::attachedSheet(page), nullptr);
  // The page takes a sheet again once the first has ended.
  ASSERT_TRUE(WindowSheets::begin(page, &second, [&ended] { ++ended; }));
  WindowSheets::end(&second);
  EXPECT_EQ(ended, 2);
}

TEST_F(WindowSheetsTest, FinishingClosingThePageOrDestroyingTheSheetEndsIt) {
  SceneWindow* page = make(QStringLiteral("A"));
  page->makeKeyAndOrderFront();
  QDialog sheet;
  int ended = 0;
  ASSERT_TRUE(WindowSheets::begin(page, &sheet, [&ended] { ++ended; }));
  // The dialog finishes by itself here, without a call to WindowSheets::end(); the callback must
  // have run by the time reject() returns.
  sheet.reject();
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(WindowSheets::attachedSheet(page), nullptr);

  ASSERT_TRUE(WindowSheets::begin(page, &sheet, [&ended] { ++ended; }));
  // The page is closed with the sheet still up. No event is processed in between, so the sheet has
  // to end within close(), before the page is deleted.
  page->close();
  EXPECT_EQ(ended, 2);
  EXPECT_FALSE(sheet.isVisible());
  // The dialog lives on the stack, so it must be detached before the page deletes its children.
  EXPECT_EQ(sheet.parentWidget(), nullptr) << "the sheet outlives its closed page";

  SceneWindow* next = make(QStringLiteral("B"));
  next->makeKeyAndOrderFront();
  // On the heap because it is deleted while attached. The callback still has to run, and the page
  // must not keep a pointer to the dead dialog.
  auto* doomed = new QDialog;
  ASSERT_TRUE(WindowSheets::begin(next, doomed, [&ended] { ++ended; }));
  delete doomed;
  EXPECT_EQ(ended, 3);
  EXPECT_EQ(WindowSheets::attachedSheet(next), nullptr);
  EXPECT_FALSE(WindowSheets::begin(next, nullptr, {}));
}

TEST_F(WindowSheetsTest, AnAlertBegunOnThePageIsItsSheet) {
  SceneWindow* page = make(QStringLiteral("A"));
  page->makeKeyAndOrderFront();
  AlertSpec spec;
  spec.messageText = QStringLiteral("Question");
  int answered = 0;
  AlertHandle alert = Dialogs::shared().beginAlert(page, spec, [&answered](int) { ++answered; });
  QDialog* shown = WindowSheets::attachedSheet(page);
  // Also fails when no sheet is attached, since casting null gives null.
  ASSERT_NE(qobject_cast<QMessageBox*>(shown), nullptr);
  QDialog sheet;
  EXPECT_FALSE(WindowSheets::begin(page, &sheet, {})) << "the alert holds the page";
  // Ending through the handle must both run the completion once and free the page for the sheet
  // that was refused a moment ago.
  alert.end(Dialogs::abortResponse);
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(WindowSheets::attachedSheet(page), nullptr);
  EXPECT_TRUE(WindowSheets::begin(page, &sheet, {}));
  // Ends the sheet before the local dialog goes out of scope.
  WindowSheets::end(&sheet);
}

}  // namespace
}  // namespace nv::platform
