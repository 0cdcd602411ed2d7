// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include "Platform/graphics/DynamicColor.h"
#include "Platform/runtime/ActionRouter.h"
#include "Platform/runtime/ActionTarget.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/InputIdle.h"
#include "Platform/runtime/NotificationCenter.h"
#include "tests/support/EventLoopWait.h"

using namespace nv::platform;

namespace {

// Checks services that rest on application-wide Qt state: actions sent along the focus chain, the
// time since the last input, the effective appearance with its signal and notification, and
// colours resolved per appearance. The idle clock and the appearance are shared by the whole
// process, so the appearance test puts the palette and setting back at its end. This helper keeps
// action and key names short and reads its text as Latin-1.
QString s(const char* text) { return QString::fromLatin1(text); }

// Takes applyFormat alone and records each call with its sender. enabled changes only the answer
// of validateAction, so the pane still responds to an action it currently refuses.
class FormatPane : public QWidget, public ActionTarget {
 public:
  bool respondsToAction(const QString& action) const override { return action == s("applyFormat"); }
  void performAction(const QString& action, QObject* sender) override {
    performed.push_back(action);
    lastSender = sender;
  }
  bool validateAction(const QString&) const override { return enabled; }

  std::vector<QString> performed;
  QObject* lastSender = nullptr;
  bool enabled = true;
};

// A target that takes nothing: the chain goes past it.
class SilentPane : public QWidget, public ActionTarget {};

}  // namespace

TEST(ActionRouter, ReachesTheNearestTargetOnTheFocusChain) {
  QWidget window;
  // Made without parents: the layouts below place each one inside the widget before it, so window
  // deletes them all. Going up from field, the chain meets silent first and then pane.
  auto* pane = new FormatPane;
  auto* silent = new SilentPane;
  auto* field = new QLineEdit;
  (new QVBoxLayout(&window))->addWidget(pane);
  (new QVBoxLayout(pane))->addWidget(silent);
  (new QVBoxLayout(silent))->addWidget(field);
  window.show();
  QApplication::setActiveWindow(&window);
  field->setFocus();
  // Focus can arrive some time after setFocus(), once the window is active, and the chain starts
  // at the focus widget, so nothing is sent before that.
  ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == field; }));

  QObject sender;
  EXPECT_TRUE(actionrouter::send(s("applyFormat"), &sender));
  EXPECT_EQ(pane->performed, std::vector<QString>{s("applyFormat")});
  EXPECT_EQ(pane->lastSender, &sender);
  EXPECT_FALSE(actionrouter::send(s("centerSelection")));
  EXPECT_TRUE(actionrouter::validate(s("applyFormat")));
  pane->enabled = false;
  EXPECT_FALSE(actionrouter::validate(s("applyFormat")));
  // validate gives the same false for an action without a taker as for one whose target refuses
  // it.
  EXPECT_FALSE(actionrouter::validate(s("centerSelection")));

  window.hide();
  // Hiding the window takes the focus away. pane still exists, but without a focus widget no chain
  // leads to it, so its count stays at 1.
  ASSERT_TRUE(testwait::until([] { return QApplication::focusWidget() == nullptr; }));
  EXPECT_FALSE(actionrouter::send(s("applyFormat")));
  EXPECT_EQ(pane->performed.size(), 1u);
}

TEST(InputIdle, KeyEventResetsTheIdleTime) {
  InputIdle& idle = InputIdle::instance();
  QWidget target;
  testwait::block(100);
  const double before = idle.secondsSinceLastInput();
  // The limit leaves 10 ms of slack below the 100 ms just spent blocking.
  EXPECT_GE(before, 0.09);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, s("a"));
  QCoreApplication::sendEvent(&target, &press);
  EXPECT_LT(idle.secondsSinceLastInput(), before);
  testwait::block(20);
  const double later = idle.secondsSinceLastInput();
  QEvent other(QEvent::User);
  QCoreApplication::sendEvent(&target, &other);  // not input
  // Without input the idle time only grows. Had the user event reset it, the value would have
  // fallen below the 20 ms or so held in later.
  EXPECT_GE(idle.secondsSinceLastInput(), later);
}

TEST(EffectiveAppearance, FollowsThePaletteUnlessTheSettingNamesOne) {
  EffectiveAppearance& appearance = EffectiveAppearance::instance();
  const QPalette original = QApplication::palette();
  std::vector<Appearance> signalled;
  std::vector<QString> posted;
  auto connection =
      QObject::connect(&appearance, &EffectiveAppearance::changed, [&](Appearance a) { signalled.push_back(a); });
  auto token = NotificationCenter::defaultCenter().addObserver(
      EffectiveAppearance::DidChangeNotification.toString(), &appearance,
      [&](const Notification& n) { posted.push_back(n.userInfo.value(s("appearance")).toString()); });

  QPalette dark = original;
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  QPalette light = original;
  light.setColor(QPalette::Window, QColor(236, 236, 236));
  // Starts from a known light state. Whether this call signals depends on the palette the
  // application began with, so both lists are cleared afterwards.
  QApplication::setPalette(light);
  signalled.clear();
  posted.clear();
  ASSERT_EQ(appearance.current(), Appearance::light);

  QApplication::setPalette(dark);
  EXPECT_EQ(appearance.current(), Appearance::dark);
  EXPECT_EQ(appearance.of(nullptr), Appearance::dark);
  appearance.setSetting(AppearanceSetting::light);
  QApplication::setPalette(original);
  QApplication::setPalette(dark);  // ignored: the setting names light
  EXPECT_EQ(appearance.current(), Appearance::light);
  appearance.setSetting(AppearanceSetting::system);
  EXPECT_EQ(appearance.current(), Appearance::dark);
  // Three entries for three real changes: the dark palette, the light setting, and the return to
  // the system setting, which finds the dark palette put in place meanwhile. The two palette
  // changes made under the light setting add nothing.
  EXPECT_EQ(signalled, (std::vector<Appearance>{Appearance::dark, Appearance::light, Appearance::dark}));
  EXPECT_EQ(posted, (std::vector<QString>{s("dark"), s("light"), s("dark")}));

  // Both observers write to vectors local to this test, while the appearance and the default
  // centre live on, so they are removed before the palette changes again.
  QObject::disconnect(connection);
  NotificationCenter::defaultCenter().removeObserver(token);
  QApplication::setPalette(original);
  appearance.setSetting(AppearanceSetting::system);
}

TEST(DynamicColor, ResolvesPerAppearanceIncludingSystemColours) {
  const DynamicColor text(Color::srgb(0, 0, 0), Color::srgb(1, 1, 1));
  EXPECT_EQ(text.resolved(Appearance::light), QColor(0, 0, 0));
  EXPECT_EQ(text.resolved(Appearance::dark), QColor(255, 255, 255));
  const DynamicColor label(Color::system(SystemColor::labelColor));
  EXPECT_EQ(label.resolved(Appearance::dark), Color::system(SystemColor::labelColor).resolved(Appearance::dark));
  // A single colour stands for both appearances, so it equals the form that names the same colour
  // twice.
  EXPECT_EQ(label, DynamicColor(Color::system(SystemColor::labelColor), Color::system(SystemColor::labelColor)));
  EXPECT_FALSE(label == text);
}
