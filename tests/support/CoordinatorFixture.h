// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A coordinator with a native text view of its own (not shown), counting
// the storage's processed edits.
#include <gtest/gtest.h>

#include <QString>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextStorage.h"

namespace nv::test {

class CoordinatorViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    coordinator.setTextView(&view);
    QObject::connect(&view.textStorage(), &platform::TextStorage::didProcessEditing, [this] {
      ++writes;
      if (view.textStorage().editedMask() & platform::TextStorage::EditedCharacters) ++characterWrites;
    });
  }

  QString hostText;
  bool wikiLinkActive = false;
  NativeTextView view;
  NativeTextViewCoordinator coordinator{
      Binding<QString>::to(hostText), QStringLiteral("Body"), 14, Binding<bool>::to(wikiLinkActive), nullptr, nullptr};
  // Processed storage edits since SetUp.
  int writes = 0;
  // Those of them that changed characters (a restyle changes only attributes).
  int characterWrites = 0;
};

// The same with the coordinator as the text view's delegate, as in an editor;
// the reports it schedules are cancelled when the test ends.
class DelegatedCoordinatorViewTest : public CoordinatorViewTest {
 protected:
  void SetUp() override {
    CoordinatorViewTest::SetUp();
    view.setDelegate(&coordinator);
  }
  void TearDown() override {
    view.setDelegate(nullptr);
    for (const char* key : {"reportOutline", "refreshFind", "reportStatistics"})
      platform::Scheduler::instance().cancel(&coordinator, QString::fromLatin1(key));
  }
};

}  // namespace nv::test
