// SPDX-License-Identifier: GPL-3.0-or-later
// The look pieces of the floating bars (their radii, opacities and colours)
// and the bar menu: what it builds from its entries, how it runs a choice
// and where the menu opens.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/chrome/BarItem.h"
#include "App/chrome/FieldBackground.h"
#include "App/chrome/FloatingChrome.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/chrome/ThemedDivider.h"
#include "App/editorwindow/BarMenu.h"
#include "App/editorwindow/MenuTarget.h"
#include "App/look/ThemeStore.h"
#include "Platform/files/UserDefaults.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

// Builds the style from the kinari theme with just the radius and the selection marker replaced,
// so a test's expectation rests on these two values alone. An empty radius or `marker` set to
// false is stored as no value, which makes the style use its fallback.
WindowStyle barStyleWithRadius(std::optional<double> radius, bool marker = true) {
  ThemeFile theme = ThemeStore::shared().theme(QStringLiteral("kinari"));
  theme.chrome.radius = radius;
  theme.chrome.selectionMarker = marker ? std::optional(platform::Color::srgb(0.1, 0.2, 0.9)) : std::nullopt;
  return WindowStyle(theme);
}

// Radius 10 gives 6 for items and fields, while 5 gives 4 for both. The second case is there to
// reach the lower bound, which a test with 10 alone would miss.
TEST(BarLook, RadiiFollowTheThemeWithTheirMinimums) {
  const WindowStyle ten = barStyleWithRadius(10);
  EXPECT_EQ(FloatingChrome::cornerRadius(ChromeSize::bar, ten), 10);
  EXPECT_EQ(FloatingChrome::cornerRadius(ChromeSize::panel, ten), 12);
  EXPECT_EQ(FloatingChrome::cornerRadius(ChromeSize::capsule, ten), 100);
  EXPECT_DOUBLE_EQ(BarItem::backgroundRadius(ten), 6);
  EXPECT_DOUBLE_EQ(FieldBackground::cornerRadius(ten), 6);
  const WindowStyle five = barStyleWithRadius(5);
  EXPECT_DOUBLE_EQ(BarItem::backgroundRadius(five), 4);
  EXPECT_DOUBLE_EQ(FieldBackground::cornerRadius(five), 4);
  EXPECT_EQ(barStyleWithRadius(std::nullopt).radius, 10) << "a theme without a radius";
}

// The first argument is the on state and the second is hover. All four pairs are checked: hover
// raises an item that is off from 0 to 0.7 and adds nothing to one that is on.
TEST(BarLook, OnWinsOverHoverAndUsesTheMarkerColour) {
  EXPECT_EQ(BarItem::backgroundOpacity(true, true), 1.0);
  EXPECT_EQ(BarItem::backgroundOpacity(true, false), 1.0);
  EXPECT_EQ(BarItem::backgroundOpacity(false, true), 0.7);
  EXPECT_EQ(BarItem::backgroundOpacity(false, false), 0.0);

  const WindowStyle marked = barStyleWithRadius(10, true);
  // The marker is an optional; dereferencing it is valid here because the helper was asked to set
  // one.
  EXPECT_EQ(BarItem::foreground(marked, true), *marked.selectionMarker);
  EXPECT_EQ(BarItem::foreground(marked, false), marked.text);
  // With no marker in the theme, an item that is on takes the plain text colour instead.
  const WindowStyle unmarked = barStyleWithRadius(10, false);
  EXPECT_EQ(BarItem::foreground(unmarked, true), unmarked.text);
}

TEST(BarLook, AnItemShowsItsStateOnItsTarget) {
  QWidget window;
  auto* button = new QToolButton(&window);
  button->setText(QStringLiteral("Bold"));
  auto* item = new BarItem(button, false);
  EXPECT_EQ(BarItem::of(button), item);
  EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(item->shownOpacity(), 0.0);

  // The interface is fetched once, before the state changes, and its state is read again after
  // `setOn`. It must therefore report the item's current state, not the one it had when it was
  // queried.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
  ASSERT_TRUE(accessible);
  EXPECT_FALSE(accessible->state().selected);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Bold"));
  int tints = 0;
  // Counts the signals, so that one change of state is announced exactly once.
  QObject::connect(item, &BarItem::foregroundChanged, [&] { ++tints; });
  item->setOn(true);
  EXPECT_TRUE(accessible->state().selected);
  EXPECT_EQ(item->shownOpacity(), 1.0) << "the on state shows at once";
  EXPECT_EQ(tints, 1);
  EXPECT_EQ(button->palette().color(QPalette::ButtonText), item->foregroundColor());

  // A disabled item keeps its look.
  button->setEnabled(false);
  EXPECT_EQ(item->shownOpacity(), 1.0);
}

// `over` drawn on `under`, as the painter blends them.
bool barBlendsTo(QColor shown, QColor over, QColor under) {
  // Each channel may be off by 2 to allow for rounding: 200 at alpha 0.5 over 100 expects 150, so
  // 148 to 152 pass. The alpha of `shown` itself is not compared.
  const double a = over.alphaF();
  const auto near = [&](int got, int top, int bottom) { return std::abs(got - (top * a + bottom * (1 - a))) <= 2; };
  return near(shown.red(), over.red(), under.red()) && near(shown.green(), over.green(), under.green()) &&
         near(shown.blue(), over.blue(), under.blue());
}

// The shadow is a widget just under the panel that follows it, drawn from
// one image: painting inside the panel never paints the shadow again.
TEST(BarLook, TheShadowFollowsThePanelAndIsNotRepaintedWithIt) {
  // The theme gets a bare pointer to this suite, so the suite is declared first and is destroyed
  // after the theme. The window comes last, so its widgets go before the theme they use.
  auto suite = platform::UserDefaults::inMemory();
  CurrentTheme theme(suite.get());
  QWidget window;
  window.resize(400, 300);
  auto* chrome = new FloatingChrome(ChromeSize::panel, 0.3, &theme, &window);
  chrome->setGeometry(100, 80, 200, 120);
  window.show();
  testwait::run(50);
  QWidget* shadow = nullptr;
  // The shadow is found as the one direct child that is not the panel, so this window must hold no
  // other widgets.
  for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child != chrome) shadow = child;
  ASSERT_TRUE(shadow);
  const auto followed = [&] {
    // The shadow reaches 12 beyond the panel on each side. A panel of 200 x 120 at (100, 80) has a
    // shadow of 224 x 144 at (88, 68), and taking the margins off must give the panel's rectangle
    // back.
    const QRect inner = shadow->geometry().marginsRemoved(QMargins(12, 12, 12, 12));
    // Qt keeps sibling widgets in stacking order in the parent's child list, so an index one lower
    // means directly beneath, with nothing in between.
    return shadow->isVisible() == chrome->isVisible() && inner == chrome->geometry() &&
           window.children().indexOf(shadow) == window.children().indexOf(chrome) - 1;
  };
  EXPECT_TRUE(followed());
  const QImage drawn = window.grab().toImage();
  // Row 200 is the first one below the panel, so row 204 lies inside the 12 of shadow, and x 200
  // is at the middle of the panel's width.
  EXPECT_GT(drawn.pixelColor(200, 80 + 120 + 4).alpha(), 0) << "shade below the panel";
  // The pixel at (5, 5) is outside the shadow, which starts at (88, 68), and stands for the bare
  // window background.
  EXPECT_LT(drawn.pixelColor(200, 80 + 120 + 4).lightness(),
            window.grab(QRect(5, 5, 1, 1)).toImage().pixelColor(0, 0).lightness());

  // No event loop runs between these changes and the checks, so the shadow has to follow within
  // the calls themselves.
  chrome->move(20, 30);
  chrome->resize(150, 60);
  EXPECT_TRUE(followed());
  chrome->raise();
  EXPECT_TRUE(followed());
  chrome->hide();
  EXPECT_FALSE(shadow->isVisible());
  chrome->show();
  EXPECT_TRUE(followed());
  // The shadow is a child of the window, not of the panel, so Qt's parent ownership would not
  // remove it along with the panel.
  delete chrome;
  EXPECT_TRUE(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) << "the shadow goes with it";
}

// A large panel's shadow is put together from a small one's corners and
// edges: it matches a shadow blurred whole at the corners, and runs on
// without a step along the edges.
TEST(BarLook, ALargePanelsShadowMatchesOneBlurredWhole) {
  auto suite = platform::UserDefaults::inMemory();
  CurrentTheme theme(suite.get());
  QWidget window;
  window.resize(700, 500);
  // Makes a panel of the given size, grabs its shadow and deletes the panel again. The deletion
  // matters: a shadow left behind could be picked up by the next call's search.
  const auto shadowOf = [&](QSize size) {
    auto* chrome = new FloatingChrome(ChromeSize::panel, 0.3, &theme, &window);
    chrome->setGeometry(QRect(QPoint(20, 20), size));
    chrome->show();
    QWidget* shadow = nullptr;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child != chrome) shadow = child;
    // A missing shadow becomes a null image, which the asserts below catch before any pixel is
    // read.
    const QImage image = shadow ? shadow->grab().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
    delete chrome;
    return image;
  };
  window.show();
  // Small enough to be blurred whole, and large.
  const QImage whole = shadowOf(QSize(50, 50));
  const QImage large = shadowOf(QSize(540, 380));
  ASSERT_FALSE(whole.isNull());
  ASSERT_FALSE(large.isNull());
  const auto alphaAt = [](const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); };
  int worst = 0;
  // With 12 of margin on each side, the 50 x 50 panel has a shadow 74 wide. Two corners of 36 take
  // 72 of that, so the compared corners come close to the middle without overlapping.
  const int corner = 36;
  for (int y = 0; y < corner; ++y) {
    for (int x = 0; x < corner; ++x) {
      worst = std::max(worst, std::abs(alphaAt(whole, x, y) - alphaAt(large, x, y)));
      // The opposite corner is counted back from each image's own far edge, since the sizes
      // differ: x = 0 reads column 73 of the small shadow and column 563 of the large one.
      const int fromRight = whole.width() - 1 - x, fromBottom = whole.height() - 1 - y;
      worst = std::max(worst, std::abs(alphaAt(whole, fromRight, fromBottom) -
                                       alphaAt(large, large.width() - 1 - x, large.height() - 1 - y)));
    }
  }
  EXPECT_LE(worst, 1) << "the corners";
  int step = 0;
  // The large shadow is 404 high and its panel ends at row 391, so this is row 396, inside the
  // shade below the panel.
  const int below = large.height() - 8;
  for (int x = 1; x < large.width(); ++x)
    step = std::max(step, std::abs(alphaAt(large, x, below) - alphaAt(large, x - 1, below)));
  EXPECT_LE(step, 8) << "along the bottom edge";
  // A blank row would pass the step check too, so the shade must also be present.
  EXPECT_GT(alphaAt(large, large.width() / 2, below), 0);
}

TEST(BarLook, ChromeAndDividerPaintInTheThemesColours) {
  auto suite = platform::UserDefaults::inMemory();
  CurrentTheme theme(suite.get());
  FloatingChrome chrome(ChromeSize::bar, 0, &theme);
  chrome.resize(120, 40);
  const QImage shot = chrome.grab().toImage();
  const QColor surface = barColor(chrome.style().surface, &chrome);
  const QColor line = barColor(chrome.style().line, &chrome);
  EXPECT_TRUE(barBlendsTo(shot.pixelColor(60, 20), surface, Qt::transparent)) << "the fill inside";
  // The border is expected as the line colour blended over the fill, so the pixel from the middle
  // serves as the backdrop.
  EXPECT_TRUE(barBlendsTo(shot.pixelColor(60, 0), line, shot.pixelColor(60, 20))) << "a 1 pt border inside the shape";
  EXPECT_TRUE(barBlendsTo(shot.pixelColor(60, 1), surface, Qt::transparent)) << "only 1 pt";
  EXPECT_EQ(shot.pixelColor(0, 0).alpha(), 0) << "rounded corners";

  ThemedDivider vertical(true, &theme);
  ThemedDivider horizontal(false, &theme);
  EXPECT_EQ(vertical.minimumWidth(), 1);
  EXPECT_EQ(vertical.maximumWidth(), 1);
  EXPECT_EQ(horizontal.maximumHeight(), 1);
  // A divider is only 1 high, so its single row is sampled at mid-length, against the widget's own
  // window colour.
  horizontal.resize(30, 1);
  EXPECT_TRUE(
      barBlendsTo(horizontal.grab().toImage().pixelColor(15, 0), line, horizontal.palette().color(QPalette::Window)));
}

TEST(BarLook, TheNewBarSymbolsDraw) {
  for (const char16_t* name : {u"chevron.up", u"ellipsis", u"chevron.down"})
    EXPECT_FALSE(symbolPixmap(QStringView(name), Qt::black, 12, 1).isNull()) << QString::fromUtf16(name).toStdString();
}

// The tag is an index into `actions`. With two actions, 1 runs the second, while 2 and -1 are out
// of range. An empty QVariant converts to 0, so a target that skipped the validity check would run
// the first action and put a 0 in `runs`.
TEST(MenuTargetRun, RunsTheActionAtTheTagAndIgnoresOthers) {
  MenuTarget target;
  std::vector<int> runs;
  target.actions = {[&] { runs.push_back(0); }, [&] { runs.push_back(1); }};
  QAction action;
  for (const QVariant& tag : {QVariant(1), QVariant(2), QVariant(-1), QVariant()}) {
    action.setData(tag);
    target.run(&action);
  }
  target.run(nullptr);
  EXPECT_EQ(runs, std::vector<int>{1});
}

// Shares a window, a list of entries and counters between the menu tests. `entries` counts how
// often it is asked, and each entry records its own number when chosen.
class BarMenuTest : public ::testing::Test {
 protected:
  // Opens the menu with a click and hands the open popup to `whileOpen`,
  // which closes it (or not: then it is closed here).
  void clickOpen(BarMenu& menu, const std::function<void(QMenu*)>& whileOpen) {
    // Reset for each opening, so a menu that fails to open is not hidden by an earlier success.
    seen = false;
    // Queued before the click, so it runs while the click is still being handled. Callers read
    // `seen` and their own results as soon as this method returns.
    QTimer::singleShot(0, [&] {
      // If no popup appears, `whileOpen` is not called and `seen` stays false, which is what the
      // tests check.
      if (!testwait::until([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; })) return;
      auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      seen = true;
      whileOpen(popup);
      if (popup->isVisible()) popup->close();
    });
    QTest::mouseClick(menu.menuButton(), Qt::LeftButton, {}, menu.menuButton()->rect().center());
  }

  std::vector<BarMenuEntry> entries() {
    ++evaluations;
    return {BarMenuEntry::localizedItem(QStringLiteral("Heading 1"), QStringLiteral("1"), Qt::ControlModifier,
                                        checkFirst, [this] { chosen.push_back(0); }),
            BarMenuEntry::divider(),
            BarMenuEntry::localizedItem(QStringLiteral("Heading 2"), QString(), Qt::ControlModifier | Qt::AltModifier,
                                        false, [this] { chosen.push_back(1); }),
            BarMenuEntry::localizedItem(QStringLiteral("Body"), QStringLiteral("b"), Qt::ShiftModifier, false,
                                        [this] { chosen.push_back(2); })};
  }

  QWidget window;
  bool seen = false;
  // Read at each call of `entries`, so changing it between two openings shows whether the menu
  // asks again.
  bool checkFirst = true;
  int evaluations = 0;
  std::vector<int> chosen;
};

TEST_F(BarMenuTest, BuildsTheMenuFromTheEntriesAtEachOpening) {
  BarMenu menu(
      {QStringLiteral("Styles"), false, {}, {}}, [this] { return entries(); }, new QLabel(QStringLiteral("H")), nullptr,
      &window);
  window.resize(300, 300);
  menu.move(100, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(evaluations, 0) << "entries wait for the menu";

  QStringList titles, shortcuts;
  QList<bool> checks;
  QList<QVariant> tags;
  int separators = 0;
  QRect popupFrame;
  clickOpen(menu, [&](QMenu* popup) {
    // Copied while the menu is open, for comparison with the button after it has closed.
    popupFrame = popup->geometry();
    for (QAction* action : popup->actions()) {
      if (action->isSeparator()) {
        ++separators;
        continue;
      }
      titles << action->text();
      shortcuts << action->shortcut().toString(QKeySequence::PortableText);
      checks << action->isChecked();
      tags << action->data();
      // Qt limits such a shortcut to the focused widget it belongs to, so the menu shows the keys
      // without claiming them for the whole window.
      EXPECT_EQ(action->shortcutContext(), Qt::WidgetShortcut);
    }
    popup->actions().constLast()->trigger();
  });
  ASSERT_TRUE(seen);
  EXPECT_EQ(evaluations, 1);
  EXPECT_EQ(titles, (QStringList{"Heading 1", "Heading 2", "Body"}));
  EXPECT_EQ(shortcuts, (QStringList{"Ctrl+1", "", "Shift+B"})) << "an empty key shows no shortcut";
  EXPECT_EQ(checks, (QList<bool>{true, false, false}));
  // The divider takes no number: "Heading 2" is the third entry but has tag 1, the index of its
  // action among the items.
  EXPECT_EQ(tags, (QList<QVariant>{0, 1, 2}));
  EXPECT_EQ(separators, 1);
  EXPECT_EQ(chosen, std::vector<int>{2});
  // Mapped to global coordinates, since a popup's geometry is given in those.
  const QRect anchor(menu.anchorBox().view()->mapToGlobal(QPoint(0, 0)), menu.anchorBox().view()->size());
  // QRect's `bottom()` is the last row inside, hence the 1 added. For a button whose top is at
  // 200, the menu's last row is 193 and its edge 194, which is 6 above.
  EXPECT_EQ(popupFrame.bottom() + 1, anchor.top() - 6) << "the menu opens 6 above the button";
  EXPECT_EQ(popupFrame.left(), anchor.left());

  // The next opening reads the entries again.
  checkFirst = false;
  clickOpen(menu, [&](QMenu* popup) { checks = {popup->actions().constFirst()->isChecked()}; });
  EXPECT_EQ(evaluations, 2);
  EXPECT_EQ(checks, QList<bool>{false});
  EXPECT_EQ(chosen, std::vector<int>{2}) << "closing chooses nothing";
}

TEST_F(BarMenuTest, EmptyEntriesOpenAnEmptyMenuAndAGoneAnchorNone) {
  BarMenu menu(
      {QStringLiteral("More"), false, {}, {}}, [] { return std::vector<BarMenuEntry>(); },
      new QLabel(QStringLiteral("…")), nullptr, &window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Starts at -1 so that a handler that never ran differs from a menu with no actions.
  int actions = -1;
  clickOpen(menu, [&](QMenu* popup) { actions = int(popup->actions().size()); });
  EXPECT_TRUE(seen);
  EXPECT_EQ(actions, 0);

  delete menu.anchorBox().view();
  EXPECT_FALSE(menu.anchorBox().containsWindowPoint(QPointF(menu.mapTo(&window, QPoint(2, 2)))));
  // Clicked directly, not through `clickOpen`, whose handler would wait for a popup that must not
  // come.
  QTest::mouseClick(menu.menuButton(), Qt::LeftButton);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(BarMenuTest, SplitsIntoAPrimaryButtonAndAChevron) {
  int primaryRuns = 0;
  // The third value decides the form: a callable gives a primary button beside the chevron, and an
  // empty one, as in `single`, leaves just the menu button.
  BarMenu split(
      {QStringLiteral("Highlight colour"), true, [&] { ++primaryRuns; }, std::nullopt}, [this] { return entries(); },
      new QLabel(QStringLiteral("H")), nullptr, &window);
  BarMenu single(
      {QStringLiteral("Styles"), false, {}, QStringLiteral("unused")}, [this] { return entries(); }, new QLabel,
      nullptr, &window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  ASSERT_TRUE(split.primaryButton());
  EXPECT_EQ(split.primaryButton()->size(), QSize(24, 26)) << "a 20 x 26 label after 4 of padding";
  EXPECT_GE(split.menuButton()->width(), 12) << "a chevron at least 8 wide and 4 of trailing padding";
  EXPECT_EQ(split.primaryButton()->toolTip(), QStringLiteral("Highlight colour"));
  EXPECT_EQ(split.menuButton()->accessibleName(), QStringLiteral("Highlight colour"));
  EXPECT_EQ(split.height(), 26);
  EXPECT_TRUE(split.item()->isOn());
  EXPECT_EQ(BarItem::of(&split), split.item()) << "one background under both halves";
  QTest::mouseClick(split.primaryButton(), Qt::LeftButton);
  EXPECT_EQ(primaryRuns, 1);
  // The primary half runs its own action and never asks for the menu's entries.
  EXPECT_EQ(evaluations, 0);

  EXPECT_FALSE(single.primaryButton());
  // The label is empty, so the width checked here comes from the minimum and not from the content.
  EXPECT_GE(single.menuButton()->width(), 30) << "at least 18 wide with 6 on each side";
  EXPECT_EQ(single.menuButton()->height(), 26);
}

}  // namespace
}  // namespace nv
