// SPDX-License-Identifier: GPL-3.0-or-later
// Windows regrouped from stored tab-group texts on a real X server; a tab
// moved while a real click is dispatched counts as the user's and ends
// regrouping. Each window shows its group's order.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <map>
#include <memory>

#include "Editor/workspaceui/NativeTabPlacement.h"
#include "Editor/workspaceui/NativeTabRestoration.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/support/WidgetTabbedWindow.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using platform::TabbedWindow;
using platform::WindowTabGroup;

// The test gives several windows the same stored group text, lets the registry regroup them, then
// moves a tab from inside a real click and checks that regrouping is over. Windows, labels and ids
// are kept in maps under the same names. The labels serve as the check: each spells out its
// group's order and selection, so one string comparison covers both, and the screenshots show the
// same text.
class TabRestorationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  }
  void TearDown() override {
    // The connected lambda uses the fixture's maps, so it is cut off before the windows are
    // destroyed. Disconnecting a connection that was never made does no harm.
    QObject::disconnect(labelUpdates);
    // Members are destroyed in reverse order of declaration, which would leave the registry until
    // after the windows it was given. Resetting it here makes it go first.
    registry.reset();
  }

  testing::WidgetTabbedWindow& add(const QString& name, int x) {
    auto& window = windows[name];
    window = std::make_unique<testing::WidgetTabbedWindow>(name);
    auto* layout = new QVBoxLayout(&window->widget());
    labels[name] = new QLabel(&window->widget());
    layout->addWidget(labels[name]);
    window->widget().setGeometry(x, 40, 220, 80);
    window->widget().show();
    return *window;
  }
  // Each window's label: its name and its group's order, the selected tab in brackets.
  void refreshLabels() {
    for (auto& [name, window] : windows) {
      QString text = name + QStringLiteral(": ");
      if (WindowTabGroup* group = window->tabGroup()) {
        QStringList order;
        for (TabbedWindow* member : group->windows()) {
          // The cast holds because add() creates every window that joins a group here.
          const QString title = static_cast<testing::WidgetTabbedWindow*>(member)->widget().windowTitle();
          order.append(member == group->selectedWindow() ? u'[' + title + u']' : title);
        }
        text += order.join(QStringLiteral(" | "));
      } else {
        text += QStringLiteral("alone");
      }
      labels[name]->setText(text);
    }
  }

  std::unique_ptr<NativeTabRestoration> registry = std::make_unique<NativeTabRestoration>();
  std::map<QString, std::unique_ptr<testing::WidgetTabbedWindow>> windows;
  std::map<QString, QLabel*> labels;
  std::map<QString, QUuid> ids;
  QMetaObject::Connection labelUpdates;
};

TEST_F(TabRestorationWindowTest, RegroupsThenFollowsAClick) {
  for (const auto& [name, x] : {std::pair{"one", 20}, std::pair{"two", 260}, std::pair{"three", 500}}) {
    add(QString::fromLatin1(name), x);
    ids[QString::fromLatin1(name)] = QUuid::createUuid();
  }
  // The stored order is two, one, three with one selected. It differs from the order in which the
  // windows are created and registered, so the result can only come from the text.
  const QString text = NativeTabRestoration::snapshotText(
      {QUuid::createUuid(), {ids["two"], ids["one"], ids["three"]}, ids["one"], 3, QUuid::createUuid()});
  for (const char* name : {"one", "two", "three"}) {
    registry->registerWindow(ids[name], *windows[name], text, [](const QString&) {});
  }
  registry->finishRestoring();
  WindowTabGroup* group = windows["one"]->tabGroup();
  ASSERT_NE(group, nullptr);
  // The group exists only after regrouping, so the first labels have to be filled in by hand.
  labelUpdates = QObject::connect(group, &WindowTabGroup::windowsChanged, [this] { refreshLabels(); });
  refreshLabels();
  EXPECT_EQ(labels["one"]->text(), QStringLiteral("one: two | [one] | three"));
  testshot::save(windows["one"]->widget(), QStringLiteral("TabRestorationRegrouped.png"));

  // A click on window three moves its tab to the front while the click is dispatched.
  QWidget& three = windows["three"]->widget();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(three.windowHandle()));
  struct MoveOnClick : QObject {
    WindowTabGroup* group;
    TabbedWindow* window;
    bool eventFilter(QObject*, QEvent* event) override {
      // The move runs while the press is being delivered, and returning false lets the event go on
      // to the widget as usual.
      if (event->type() == QEvent::MouseButtonPress) group->insertWindow(window, 0);
      return false;
    }
  } mover;
  mover.group = group;
  mover.window = windows["three"].get();
  three.installEventFilter(&mover);
  QTest::mouseClick(three.windowHandle(), Qt::LeftButton, {}, QPoint(30, 30));
  three.removeEventFilter(&mover);
  EXPECT_EQ(registry->phase(), NativeTabRestoration::Phase::live);
  // Inserting three at index 0 turns "two | [one] | three" into "three | two | [one]". The
  // selection stays with one, and the signal alone has updated the labels.
  EXPECT_EQ(labels["three"]->text(), QStringLiteral("three: three | two | [one]"));

  // A window placed by the program afterwards joins right after its anchor, selected.
  auto& four = add(QStringLiteral("four"), 740);
  registry->registerWindow(QUuid::createUuid(), four, QString(), [](const QString&) {});
  // With two as the anchor, "three | two | one" becomes "three | two | [four] | one".
  NativeTabPlacement::apply(four, windows["two"].get(), true);
  // Labels follow windowsChanged only, which a change of selection need not emit, so they are
  // refreshed once more.
  refreshLabels();
  EXPECT_EQ(labels["four"]->text(), QStringLiteral("four: three | two | [four] | one"));
  testshot::save(windows["three"]->widget(), QStringLiteral("TabRestorationAfterClick.png"));
}

}  // namespace
}  // namespace nv
