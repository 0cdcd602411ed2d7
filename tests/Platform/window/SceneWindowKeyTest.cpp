// SPDX-License-Identifier: GPL-3.0-or-later
// The key and main window and the focused values that follow the key window.
// Runs offscreen, and once more on a real X server (tests/CMakeLists.txt),
// where activation goes through the server.
#include <gtest/gtest.h>

#include <QDialog>
#include <QSignalSpy>

#include "Platform/window/FocusedValues.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowDelegate.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"

namespace nv::platform {
namespace {

using SceneWindowKeyTest = nv::testing::SceneWindowTest;

// Records the key messages it is sent.
class KeyLog : public WindowDelegate {
 public:
  QStringList log;
  void windowDidBecomeKey(SceneWindow& window) override { log.append(u'+' + window.title()); }
  void windowDidResignKey(SceneWindow& window) override { log.append(u'-' + window.title()); }
};

const FocusedValueKey<QString>& nameKey() {
  static const FocusedValueKey<QString> key(QStringLiteral("name"));
  return key;
}

const FocusedValueKey<QObject*>& modelKey() {
  static const FocusedValueKey<QObject*> key(QStringLiteral("model"));
  return key;
}

TEST_F(SceneWindowKeyTest, KeyAndMainFollowActivationAndDialogs) {
  SceneWindow* a = make(QStringLiteral("A"));
  SceneWindow* b = make(QStringLiteral("B"));
  SceneWindow* c = make(QStringLiteral("C"));
  WindowTabGroup::addTabbedWindow(*b, *c, WindowTabGroup::Ordering::above);  // B's frame holds B and C
  KeyLog delegate;
  a->setDelegate(&delegate);
  b->setDelegate(&delegate);
  a->focusedValues().set(nameKey(), QStringLiteral("a"));
  b->focusedValues().set(nameKey(), QStringLiteral("b"));
  WindowEnvironment& environment = WindowEnvironment::shared();
  QSignalSpy changed(&FocusedValues::observer(), &FocusedValuesObserver::changed);

  ASSERT_TRUE(activate(*a));
  EXPECT_EQ(environment.keyWindow(), a);
  EXPECT_EQ(FocusedValues::current().value(nameKey()), QStringLiteral("a"));
  EXPECT_EQ(changed.count(), 1);

  ASSERT_TRUE(activate(*b));
  EXPECT_EQ(environment.keyWindow(), b);
  EXPECT_EQ(environment.mainWindow(), b);
  EXPECT_TRUE(b->isKeyWindow());
  EXPECT_EQ(FocusedValues::current().value(nameKey()), QStringLiteral("b"));
  EXPECT_EQ(changed.count(), 2) << "once per switch";
  EXPECT_EQ(delegate.log, (QStringList{"+A", "-A", "+B"}));
  EXPECT_EQ(environment.windows().first(), b) << "front to back";

  // A value set on a window that is not key changes nothing that is current.
  a->focusedValues().set(nameKey(), QStringLiteral("a2"));
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(FocusedValues::current().value(nameKey()), QStringLiteral("b"));
  // The key window's own values do.
  b->focusedValues().remove(nameKey());
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(FocusedValues::current().value(nameKey()), std::nullopt);

  // A modal dialog is key: no scene window is, and B stays main.
  QDialog dialog;
  dialog.setModal(true);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  ASSERT_TRUE(testwait::until([&] { return environment.keyWindow() == nullptr; }));
  EXPECT_EQ(environment.mainWindow(), b);
  EXPECT_EQ(changed.count(), 4);
  EXPECT_EQ(FocusedValues::current().value(nameKey()), std::nullopt);
  dialog.close();

  // A tab that is not selected becomes key through its frame.
  ASSERT_TRUE(activate(*c));
  EXPECT_EQ(b->frame()->selectedPage(), c);
  EXPECT_EQ(environment.keyWindow(), c);
}

TEST_F(SceneWindowKeyTest, KeyWindowClosedLeavesNoneUntilAnotherFrameIsActive) {
  SceneWindow* a = make(QStringLiteral("A"));
  SceneWindow* b = make(QStringLiteral("B"));
  ASSERT_TRUE(activate(*a));
  ASSERT_TRUE(activate(*b));
  QSignalSpy keyChanged(&WindowEnvironment::shared(), &WindowEnvironment::keyWindowChanged);
  b->close();
  EXPECT_EQ(WindowEnvironment::shared().keyWindow(), nullptr);
  EXPECT_EQ(WindowEnvironment::shared().mainWindow(), nullptr);
  EXPECT_GE(keyChanged.count(), 1);
  ASSERT_TRUE(activate(*a));
  EXPECT_EQ(WindowEnvironment::shared().keyWindow(), a);
}

TEST(FocusedValues, ModelIsHeldWeakly) {
  FocusedValues values;
  auto model = std::make_unique<QObject>();
  QSignalSpy changed(&values, &FocusedValues::changed);
  values.set(modelKey(), model.get());
  EXPECT_EQ(values.value(modelKey()), model.get());
  model.reset();
  EXPECT_EQ(values.value(modelKey()), std::nullopt);
  values.remove(nameKey());  // absent: nothing changes
  EXPECT_EQ(changed.count(), 1);
}

}  // namespace
}  // namespace nv::platform
