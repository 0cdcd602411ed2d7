// SPDX-License-Identifier: GPL-3.0-or-later
// The settings pages' control kit, offscreen: group dividers and insets,
// the pop-up menu's items, placement and choices, the chip's tint and
// fading, the switch's knob with and without motion, and the slider's
// pointer, keys and out-of-range values.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QHoverEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/settings/SettingsChip.h"
#include "App/settings/SettingsGroup.h"
#include "App/settings/SettingsMenu.h"
#include "App/settings/SettingsRow.h"
#include "App/settings/SettingsSlider.h"
#include "App/settings/SettingsToggle.h"
#include "Platform/view/ReduceMotion.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

// Checks the controls by what they draw, where they place things and what they write back. Menu,
// switch and slider work through a Binding over plain fixture fields, so a test can send a press
// or a key and then look at the field, or change the field and look at the control. Expected
// colours are computed from the default theme's style with controlsOver and compared with grabbed
// pixels through controlsNear. Controls are sized before they are measured, and shown first where
// layout or screen positions matter.
WindowStyle controlsStyle() { return CurrentTheme().style(); }

// `top` at its alpha times `opacity` over the opaque `bottom`.
QColor controlsOver(const QColor& top, const QColor& bottom, double opacity = 1) {
  // The result is opaque, and the alpha of bottom is not read. For example, black with alpha 0.5
  // at opacity 0.2 weighs 0.1, so white underneath comes out at 0.9 of full in each channel.
  const double a = top.alphaF() * opacity;
  return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                          float(top.greenF() * a + bottom.greenF() * (1 - a)),
                          float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// Two steps of 255 per channel absorb the rounding of 8-bit blending. Alpha is not compared.
bool controlsNear(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

// A row as tall as the kit's rows, for boxes of a known height.
QWidget* controlsRow() {
  auto* row = new QWidget;
  row->setFixedHeight(SettingsRow::minimumHeight);
  return row;
}

TEST(SettingsGroupTest, DividersStandBetweenRowsInsetFromBothSides) {
  const WindowStyle style = controlsStyle();
  // One row must give no divider, so the pixel loop below has nothing to check for it; three rows
  // give two.
  for (int rows : {1, 3}) {
    SCOPED_TRACE(rows);
    SettingsGroup group;
    for (int row = 0; row < rows; ++row) group.addRow(controlsRow());
    group.resize(300, group.sizeHint().height());
    group.show();
    testwait::turn();
    ASSERT_EQ(group.dividers().size(), rows - 1);
    const QImage shot = group.grab().toImage();
    const QColor line = barColor(style.line, &group);
    const QColor surface = barColor(style.surface, &group);
    for (QWidget* divider : group.dividers()) {
      const int y = divider->mapTo(&group, QPoint(0, 0)).y();
      EXPECT_EQ(divider->height(), 1);
      // The line covers the pixels from the inset to width - 1 - inset, both included, so the four
      // probes sit on either side of its two ends. Surface pixels are compared exactly, the line's
      // with a tolerance because it is blended.
      EXPECT_EQ(shot.pixelColor(SettingsGroup::dividerInset - 1, y), surface);
      EXPECT_EQ(shot.pixelColor(group.width() - SettingsGroup::dividerInset, y), surface);
      EXPECT_TRUE(controlsNear(shot.pixelColor(SettingsGroup::dividerInset, y), controlsOver(line, surface)));
      EXPECT_TRUE(controlsNear(shot.pixelColor(group.width() - 1 - SettingsGroup::dividerInset, y),
                               controlsOver(line, surface)));
    }
  }
}

TEST(SettingsGroupTest, AGroupWithoutTitleStartsWithItsBoxAndAFooterFollowsIt) {
  SettingsGroup plain;
  plain.addRow(controlsRow());
  SettingsGroup titled(QStringLiteral("Text"),
                       SettingsGroup::footerText(QStringLiteral("Blank lines keep their height.")));
  titled.addRow(controlsRow());
  for (SettingsGroup* group : {&plain, &titled}) {
    group->resize(300, group->sizeHint().height());
    group->show();
  }
  testwait::turn();
  EXPECT_EQ(plain.title(), nullptr);
  EXPECT_EQ(plain.box()->y(), 0);
  ASSERT_TRUE(titled.title());
  EXPECT_EQ(titled.title()->font().weight(), QFont::DemiBold);
  EXPECT_GE(titled.box()->y(), titled.title()->height() + SettingsGroup::spacing);
  ASSERT_TRUE(titled.footer());
  EXPECT_GT(titled.footer()->mapTo(&titled, QPoint(0, 0)).y(), titled.box()->geometry().bottom());
  EXPECT_EQ(titled.footer()->palette().color(QPalette::WindowText), barColor(controlsStyle().secondaryText, &titled));
  titled.setFooter(nullptr);
  EXPECT_EQ(titled.footer(), nullptr);
}

TEST(SettingsChipTest, RadiusTintAndFading) {
  WindowStyle style = controlsStyle();
  style.radius = 10;
  EXPECT_DOUBLE_EQ(SettingsChip::cornerRadius(style), 6);
  style.radius = 4;
  EXPECT_DOUBLE_EQ(SettingsChip::cornerRadius(style), 5);
  struct Case {
    bool pressed, hovered, enabled;
    double overlay;
  } cases[] = {{true, true, true, 0.1},   {true, false, true, 0.1},  {false, true, true, 0.05},
               {false, true, false, 0.0}, {false, false, true, 0.0}, {false, false, false, 0.0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(SettingsChip::overlayOpacity(c.pressed, c.hovered, c.enabled), c.overlay)
        << c.pressed << c.hovered << c.enabled;
  }
  EXPECT_DOUBLE_EQ(SettingsChip::opacity(true), 1);
  EXPECT_DOUBLE_EQ(SettingsChip::opacity(false), 0.45);
}

TEST(SettingsChipTest, ADisabledButtonDrawsAtFortyFivePercentAndNeverShowsTheHoverTint) {
  SettingsButton enabled(QStringLiteral("Choose…"));
  SettingsButton disabled(QStringLiteral("Choose…"));
  disabled.setEnabled(false);
  for (SettingsButton* button : {&enabled, &disabled}) {
    button->resize(button->sizeHint());
    EXPECT_EQ(button->height(), 24);
    button->show();
    // The hover is sent by hand to both buttons, so the disabled one must stay plain although it
    // was told of the pointer. The old position lies outside, as on a real entry.
    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 12), QPointF(5, 12), QPointF(-1, -1));
    QApplication::sendEvent(button, &enter);
  }
  // Gives the tint time to reach its final strength before it is compared.
  testwait::run(300);
  EXPECT_TRUE(enabled.isHovered());
  EXPECT_NEAR(enabled.shownOverlay(), 0.05, 1e-9);
  EXPECT_DOUBLE_EQ(disabled.shownOverlay(), 0);
  // A point of the plate clear of the label and the corners, over the
  // window's background: the plate at 45 %, and no tint.
  const QColor plate = barColor(controlsStyle().control, &disabled);
  const QColor background = disabled.palette().color(QPalette::Window);
  const QPoint probe(4, 12);
  EXPECT_TRUE(controlsNear(disabled.grab().toImage().pixelColor(probe), controlsOver(plate, background, 0.45)));
  const QColor hovered = enabled.grab().toImage().pixelColor(probe);
  // The comparison is with the untinted plate: the 0.05 overlay must move at least one channel by
  // more than the tolerance of two.
  EXPECT_FALSE(controlsNear(hovered, controlsOver(plate, background))) << "the enabled chip shows its tint";
}

// Every write is logged in written, even one that repeats the current selection, which is how the
// tests tell a repeated choice from no choice at all.
class SettingsMenuTest : public ::testing::Test {
 protected:
  QList<SettingsMenu::Option> options{{QStringLiteral("narrow"), QStringLiteral("Narrow")},
                                      {QStringLiteral("medium"), QStringLiteral("Medium")},
                                      {QStringLiteral("wide"), QStringLiteral("Wide")}};
  QString selection;
  QStringList written;
  Binding<QString> binding{[this] { return selection; },
                           [this](const QString& value) {
                             written.append(value);
                             selection = value;
                           }};
};

TEST_F(SettingsMenuTest, ItemsKeepTheirOrderTheSelectedOneLiesAtTheAnchorPointAndChoosingItWritesAgain) {
  struct Case {
    QString selected;
    QString title;
    int checked;  // index, -1 for none
  } cases[] = {{QStringLiteral("medium"), QStringLiteral("Medium"), 1}, {QStringLiteral("Wide"), {}, -1}};
  // The second case stores the title "Wide" where the id is "wide". Options are matched by id,
  // case included, so no item is checked and the menu's title is empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected.toStdString());
    selection = c.selected;
    written.clear();
    QWidget host;
    host.setGeometry(200, 200, 300, 100);
    auto* menu = new SettingsMenu(options, binding, &host);
    menu->move(40, 30);
    menu->resize(menu->sizeHint());
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(menu->title(), c.title);
    QStringList titles;
    QList<int> tags;
    int checked = -1;
    QPoint itemAt, expected;
    QObject::connect(menu, &SettingsMenu::menuAboutToShow, menu, [&](QMenu* shown) {
      // The signal comes before the menu is on the screen, so positions are read a little later,
      // once it is placed. The locals captured by reference are filled in while click() below is
      // still running.
      QTimer::singleShot(50, shown, [&, shown] {
        for (QAction* item : shown->actions()) {
          titles.append(item->text());
          tags.append(item->data().toInt());
          if (item->isChecked()) checked = item->data().toInt();
        }
        QAction* target = checked >= 0 ? shown->actions().at(checked) : nullptr;
        itemAt = shown->mapToGlobal(target ? shown->actionGeometry(target).topLeft() : QPoint(0, 0));
        QWidget* anchor = menu->anchorBox().view();
        // The point lies 20 pixels left of the anchor and 9 below its middle; an anchor 20 high
        // would give (-20, 19) in its own coordinates.
        expected = anchor->mapToGlobal(QPoint(-20, anchor->height() / 2 + 9));
        shown->setActiveAction(target ? target : shown->actions().first());
        QTest::keyClick(shown, Qt::Key_Return);
      });
    });
    menu->click();
    EXPECT_EQ(titles, (QStringList{"Narrow", "Medium", "Wide"}));
    EXPECT_EQ(tags, (QList<int>{0, 1, 2}));
    EXPECT_EQ(checked, c.checked);
    EXPECT_EQ(itemAt, expected);
    // Choosing the item that is already checked still writes once. With none checked the first
    // item was picked, so its id is written.
    EXPECT_EQ(written, QStringList{c.checked >= 0 ? c.selected : QStringLiteral("narrow")});
  }
}

TEST_F(SettingsMenuTest, AMenuWhoseAnchorIsGoneOpensNothing) {
  selection = QStringLiteral("wide");
  SettingsMenu menu(options, binding);
  menu.resize(menu.sizeHint());
  menu.show();
  bool opened = false;
  QObject::connect(&menu, &SettingsMenu::menuAboutToShow, &menu, [&] { opened = true; });
  // Only the anchor widget goes, the menu itself lives on. The click then has to stop before
  // menuAboutToShow, with nothing written.
  delete menu.anchorBox().view();
  menu.click();
  EXPECT_FALSE(opened);
  EXPECT_TRUE(written.isEmpty());
}

TEST_F(SettingsMenuTest, ScreenReadersHearTheTitleAsTheMenusValue) {
  selection = QStringLiteral("wide");
  SettingsMenu menu(options, binding);
  menu.setAccessibleName(QStringLiteral("Line Width"));
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&menu);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Line Width"));
  EXPECT_EQ(reader->text(QAccessible::Value), QStringLiteral("Wide"));
  selection = QStringLiteral("none of them");
  // No refresh comes before this: the value follows the binding at the time of the query, and an
  // id without an option reads as empty.
  EXPECT_EQ(reader->text(QAccessible::Value), QString());
}

class SettingsToggleTest : public ::testing::Test {
 protected:
  // The override is not tied to one toggle, so it is lifted here to keep it out of later tests.
  void TearDown() override { platform::motion::setReduceMotionOverride(std::nullopt); }
  bool on = false;
  Binding<bool> binding = Binding<bool>::to(on);
};

TEST_F(SettingsToggleTest, AFlipMovesTheKnobBySpringOrAtOnceWithReducedMotion) {
  for (bool reduce : {false, true}) {
    SCOPED_TRACE(reduce);
    platform::motion::setReduceMotionOverride(reduce);
    on = false;
    SettingsToggle toggle(QStringLiteral("Check Spelling"), binding);
    toggle.resize(320, toggle.sizeHint().height());
    toggle.show();
    EXPECT_EQ(toggle.height(), SettingsRow::minimumHeight);
    // The switch ends 14 pixels before the right edge: 320 - 14 - 34 puts it at x 272 to 306. The
    // press below, at x 20, is far from it.
    EXPECT_EQ(toggle.switchRect(), QRectF(320 - 14 - 34, 11, 34, 20));
    // A press at the label's end flips it: the whole row is the button.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(20, 21));
    EXPECT_TRUE(on);
    EXPECT_TRUE(toggle.isChecked());
    if (reduce) {
      EXPECT_DOUBLE_EQ(toggle.knobPosition(), 1);
    } else {
      // Read right after the click, while the spring has barely begun. The end is compared exactly
      // further down, so the animation has to settle on 1 and not merely near it.
      EXPECT_LT(toggle.knobPosition(), 0.5);
      testwait::run(60);
      EXPECT_GT(toggle.knobPosition(), 0);
      EXPECT_TRUE(testwait::until([&] { return toggle.knobPosition() == 1; }, 2000));
    }
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&toggle);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->role(), QAccessible::CheckBox);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Check Spelling"));
    EXPECT_TRUE(reader->state().checked);
    // Written elsewhere: shown on refresh.
    on = false;
    toggle.refresh();
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_TRUE(testwait::until([&] { return toggle.knobPosition() == 0; }, 2000));
  }
}

class SettingsSliderTest : public ::testing::Test {
 protected:
  double value = 16;
  int writes = 0;
  Binding<double> binding{[this] { return value; },
                          [this](const double& changed) {
                            ++writes;
                            value = changed;
                          }};

  // Sends press and release straight to the widget, so both are handled on return and no drag is
  // left open.
  static void pressAt(QWidget& widget, double x) {
    const QPointF at(x, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, {}, {});
    QApplication::sendEvent(&widget, &release);
  }
};

TEST_F(SettingsSliderTest, APressSetsTheNearestWholeValueOnlyWhenItDiffers) {
  SettingsSlider slider(binding, 11, 32, 16);
  slider.resize(180, SettingsSlider::sliderHeight);
  // The knob is 16 wide, so its centre runs from 8 to 172 and the 21 steps share 164 pixels, about
  // 7.8 each.
  const double travel = 180 - 16;
  struct Case {
    double x;
    double value;
  } cases[] = {{0, 11}, {180, 32}, {8 + travel * 0.5 / 21, 12}, {8 + travel * 0.49 / 21, 11}, {8 + travel * 0.5, 22}};
  // Half a step gives 11.5, which rounds up to 12, while 0.49 of a step falls back to 11. The
  // middle gives 11 + 10.5 = 21.5, so 22, and the knob then stands at 164 * 11 / 21, about 85.9,
  // not exactly under the pointer.
  for (const Case& c : cases) {
    pressAt(slider, c.x);
    EXPECT_EQ(value, c.value) << c.x;
    EXPECT_DOUBLE_EQ(slider.knobOffset(), travel * (c.value - 11) / 21);
  }
  const int before = writes;
  pressAt(slider, 8 + travel * 0.5);
  EXPECT_EQ(writes, before) << "the same value is not written again";
}

TEST_F(SettingsSliderTest, OutOfRangeNonFiniteAndNarrowSliders) {
  SettingsSlider slider(binding, 11, 32, 16);
  slider.resize(180, SettingsSlider::sliderHeight);
  value = 40;
  slider.refresh();
  // Forces a paint, to show that drawing the knob at its limit does not write the limited value
  // back.
  slider.grab();
  EXPECT_DOUBLE_EQ(slider.knobOffset(), 164);
  EXPECT_EQ(value, 40) << "drawn at the end, still stored";
  EXPECT_EQ(writes, 0);
  value = std::nan("");
  // Non-finite values go to the start, positive infinity too, whereas the finite 40 went to the
  // end.
  EXPECT_DOUBLE_EQ(slider.knobOffset(), 0);
  EXPECT_DOUBLE_EQ(SettingsSlider::fraction(-INFINITY, 11, 32), 0);
  EXPECT_DOUBLE_EQ(SettingsSlider::fraction(INFINITY, 11, 32), 0);

  SettingsSlider narrow(binding, 11, 32, 16);
  narrow.resize(10, SettingsSlider::sliderHeight);
  // 10 - 16 would be negative, so the travel is held at 1 and a press can still be turned into a
  // fraction. At 8.6 that is 0.6 of the way: 11 + 0.6 * 21 = 23.6, rounded to 24.
  EXPECT_DOUBLE_EQ(SettingsSlider::travel(10, 16), 1);
  pressAt(narrow, 8.6);
  EXPECT_EQ(value, 24);
  pressAt(narrow, 0);
  EXPECT_EQ(value, 11);
}

TEST_F(SettingsSliderTest, LeftAndRightStepToTheNextWholeValueWithinTheBounds) {
  SettingsSlider slider(binding, 11, 32, 16);
  slider.resize(180, SettingsSlider::sliderHeight);
  struct Case {
    double from;
    Qt::Key key;
    double to;
  } cases[] = {{13.7, Qt::Key_Right, 14}, {13.7, Qt::Key_Left, 13}, {16, Qt::Key_Right, 17},
               {32, Qt::Key_Right, 32},   {11, Qt::Key_Left, 11},   {40, Qt::Key_Left, 31}};
  // A key goes to the next whole value rather than adding one: 13.7 becomes 14 or 13. A stored 40
  // counts as 32 first, so Left gives 31.
  for (const Case& c : cases) {
    value = c.from;
    slider.refresh();
    QTest::keyClick(&slider, c.key);
    EXPECT_EQ(value, c.to) << c.from << " " << (c.key == Qt::Key_Right ? "right" : "left");
  }
  // Screen readers: a slider over the same bounds, stepping by one.
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&slider);
  ASSERT_TRUE(reader && reader->valueInterface());
  EXPECT_EQ(reader->role(), QAccessible::Slider);
  EXPECT_EQ(reader->valueInterface()->minimumValue().toInt(), 11);
  EXPECT_EQ(reader->valueInterface()->maximumValue().toInt(), 32);
  EXPECT_EQ(reader->valueInterface()->minimumStepSize().toInt(), 1);
  // A change by a screen reader has to reach the bound value just as a press or a key does.
  reader->valueInterface()->setCurrentValue(20);
  EXPECT_EQ(value, 20);
}

}  // namespace
}  // namespace nv
