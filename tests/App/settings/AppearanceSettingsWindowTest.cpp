// SPDX-License-Identifier: GPL-3.0-or-later
// The Appearance page in the started application's settings window: the
// theme chosen by pressing a swatch recolours the page and the window, a
// body font chosen in the menu reaches an open editor at once, the slider
// writes the size, and restoring the typography keeps the theme.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "App/appearance/WindowStyle.h"
#include "App/chrome/BarColor.h"
#include "App/look/AppearanceSuite.h"
#include "App/look/ThemeStore.h"
#include "App/look/TypographyKeys.h"
#include "App/settings/AppearanceSettings.h"
#include "App/settings/SettingsMenu.h"
#include "App/settings/SettingsSlider.h"
#include "App/settings/SettingsTabs.h"
#include "App/settings/SettingsView.h"
#include "App/settings/ThemeGrid.h"
#include "App/settings/ThemeSwatch.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/styling/MarkdownFont.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "tests/App/app/NorvelApplicationFixture.h"

namespace nv::testing {
namespace {

// The pixel of `area` in `image` farthest from `background`: where text
// drawn on it is fully covered.
QColor appearanceInkIn(const QImage& image, const QRect& area, const QColor& background) {
  // The differences of the three channels added up: 0 for the same colour, 765 between black and
  // white.
  const auto distance = [&](const QColor& pixel) {
    return std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
           std::abs(pixel.blue() - background.blue());
  };
  // Starting from the background means that an area with nothing drawn on it gives the background
  // back, and the caller's comparison with a text colour then fails.
  QColor best = background;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (distance(pixel) > distance(best)) best = pixel;
    }
  }
  return best;
}

// Text is smoothed at its edges, so even its strongest pixel may miss the exact colour. Each
// channel may differ by up to 3: 118 against 121 passes, 118 against 122 does not.
bool appearanceClose(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
}

// Chooses the option titled `title` in `menu`'s pop-up.
void appearanceChoose(SettingsMenu* menu, const QString& title) {
  const QMetaObject::Connection hook =
      QObject::connect(menu, &SettingsMenu::menuAboutToShow, menu, [title](QMenu* running) {
        // The timer fires once the pop-up is running, when it can take the key. The callers check
        // the store right after this function, so the choice has to happen inside click().
        QTimer::singleShot(0, running, [running, title] {
          for (QAction* item : running->actions()) {
            if (item->text() == title) running->setActiveAction(item);
          }
          QTest::keyClick(running, Qt::Key_Return);
        });
      });
  menu->click();
  // The menu outlives this call, so a hook left connected would choose the old title again the
  // next time the menu opens.
  QObject::disconnect(hook);
}

class AppearanceSettingsWindowTest : public NorvelApplicationTest {
 protected:
  // The appearance suite is shared by the process, so the keys are cleared before the test starts
  // the application and its pages read them.
  void SetUp() override {
    NorvelApplicationTest::SetUp();
    clearLook();
    // The application's own page.
    SettingsView::setPageFactory(SettingsPage::appearance, {});
  }
  // The test leaves a dark theme and other values behind, so the keys go first; the page factory
  // and the appearance setting are process-wide too and are put back to their defaults.
  void TearDown() override {
    clearLook();
    NorvelApplicationTest::TearDown();
    SettingsView::setPageFactory(SettingsPage::appearance, {});
    platform::EffectiveAppearance::instance().setSetting(platform::AppearanceSetting::system);
  }
  // Goes through the list of look keys instead of naming them here, so keys added to that list are
  // cleared as well.
  static void clearLook() {
    for (const QString& key : lookKeys()) appearanceSuite().remove(key);
  }
};

TEST_F(AppearanceSettingsWindowTest, ThemeFontSizeAndRestoreThroughTheSettingsWindow) {
  const QString folder = makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")});
  start({folder});
  const auto entry = waitForWorkspace(folder);
  ASSERT_TRUE(entry);
  // The note has to be open before the settings window appears, as the font and size checks later
  // look at its editor.
  ASSERT_TRUE(entry->session->open(folder + QStringLiteral("/a.md"), true));
  entry->window->makeKeyAndOrderFront();
  // The shortcut below needs the workspace window to be active, so the test waits for the window
  // system to say that it is.
  ASSERT_TRUE(QTest::qWaitForWindowActive(entry->window->frame()));
  // Commands are evaluated first, so that the shortcut finds the state of the window that has just
  // become active.
  app().commands().evaluate();
  QTest::keyClick(entry->window->frame(), Qt::Key_Comma, Qt::ControlModifier);
  platform::SceneWindow* settings = app().settingsWindow();
  // The null check comes first, so a settings window that never opened fails here instead of being
  // used in the wait.
  ASSERT_TRUE(settings && testwait::until([&] { return settings->isKeyWindow(); }));
  // The casts also check that the window holds the application's real view, and further down its
  // real page.
  auto* view = dynamic_cast<SettingsView*>(settings->contentWidget());
  ASSERT_TRUE(view);
  QTest::mouseClick(view->tabs()->button(SettingsPage::appearance), Qt::LeftButton);
  auto* page = dynamic_cast<AppearanceSettings*>(view->pageWidget());
  ASSERT_TRUE(page);
  EXPECT_EQ(settings->title(), QStringLiteral("Appearance"));

  // The theme.
  const QList<ThemeGridItem*>& items = page->themeGrid()->items();
  // Guards the indexing below and shows that both of the shared store's themes are on the page.
  ASSERT_EQ(items.size(), 2);
  ThemeGridItem* kinari = items.at(0);
  ThemeGridItem* sumi = items.at(1);
  EXPECT_TRUE(kinari->isSelected());
  EXPECT_FALSE(sumi->isSelected());
  QTest::mouseClick(sumi, Qt::LeftButton, {}, sumi->rect().center());
  EXPECT_EQ(appearanceSuite().object(QStringLiteral("editorTheme")), QVariant(QStringLiteral("sumi")));
  EXPECT_TRUE(sumi->isSelected());
  EXPECT_FALSE(kinari->isSelected());
  // The expected colours come from the shared theme store, which the running application uses, not
  // from anything read off the page.
  const WindowStyle dark(ThemeStore::shared().theme(QStringLiteral("sumi")));
  const QColor text = barColor(dark.text, view);
  const QColor secondary = barColor(dark.secondaryText, view);
  // Reads one pixel on the left side of the ring, halfway down, from a fresh picture of the swatch
  // at each call.
  const auto ringPixel = [](ThemeGridItem* item) {
    const QRectF ring = item->swatch()->ringRect();
    return item->swatch()->grab().toImage().pixelColor(int(ring.left()), int(ring.center().y())).rgb();
  };
  EXPECT_EQ(ringPixel(sumi), text.rgb());
  EXPECT_NE(ringPixel(kinari), text.rgb());
  // Finds the caption's text colour by its strongest pixel. Both captions are measured against
  // sumi's background, because both swatches stand on the chosen theme's chrome.
  const auto caption = [&](ThemeGridItem* item) {
    return appearanceInkIn(item->swatch()->grab().toImage(), item->swatch()->captionRect().toAlignedRect(),
                           barColor(dark.background, view));
  };
  EXPECT_TRUE(appearanceClose(caption(sumi), text)) << caption(sumi).name().toStdString();
  // The unselected item's caption takes the secondary text colour, so a press changes both
  // captions.
  EXPECT_TRUE(appearanceClose(caption(kinari), secondary)) << caption(kinari).name().toStdString();
  const QImage window = view->grab().toImage();
  // A pixel just above the rule, at a place where the bare background shows. It tells that the
  // window around the page was recoloured, not only the swatches.
  EXPECT_EQ(window.pixelColor(260, view->rule()->y() - 1), barColor(dark.background, view));

  // The body font reaches the open editor.
  NativeTextView* editor = nullptr;
  // The editor is reached through a chain of objects that may not exist yet, so each link is
  // checked for null and the whole chain is tried again until the text view is there.
  ASSERT_TRUE(testwait::until([&] {
    WorkspaceContent* content = workspaceContent(entry->window);
    NativeTextViewCoordinator* coordinator =
        content && content->documentPane() ? content->documentPane()->editor().coordinator() : nullptr;
    editor = coordinator ? coordinator->textView() : nullptr;
    return editor != nullptr;
  }));
  // The expected family is worked out as a font lookup with a fallback: without a system serif
  // font, the system font's family is expected instead.
  const QString serif =
      MarkdownFont::font(MarkdownFont::systemSerif, 16).value_or(MarkdownFont::systemFont(16)).family();
  appearanceChoose(page->menus().at(0), QStringLiteral("Serif"));
  EXPECT_EQ(appearanceSuite().object(QStringLiteral("editorFont")), QVariant(QStringLiteral("serif")));
  EXPECT_EQ(page->menus().at(0)->title(), QStringLiteral("Serif"));
  // The store and the menu title are checked at once, but the editor may take the change in a
  // later turn of the event loop, so it is polled.
  EXPECT_TRUE(testwait::until([&] { return editor->baseFont.family() == serif; }))
      << editor->baseFont.family().toStdString();

  // The size: a press at the slider's right end.
  SettingsSlider* slider = page->sizeSlider();
  // A click on the slider's last pixel asks for the largest size, 32.
  QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, slider->height() / 2));
  EXPECT_EQ(appearanceSuite().object(QStringLiteral("editorFontSize")), QVariant(32.0));
  EXPECT_EQ(page->sizeLabel()->text(), QStringLiteral("32 pt"));
  EXPECT_TRUE(testwait::until([&] { return editor->baseFont.pointSizeF() == 32; }));

  // Restoring the typography.
  appearanceSuite().set(QStringLiteral("relaxed"), QStringLiteral("editorLineSpacing"));
  // The line spacing and a second size in the standard suite are added so that the restore has
  // more to clear than what the page itself wrote.
  platform::UserDefaults::standard().set(20.0, QStringLiteral("editorFontSize"));
  QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
  QStringList titles;
  for (SettingsMenu* menu : page->menus()) titles.append(menu->title());
  EXPECT_EQ(titles, (QStringList{"Default", "Default", "Default", "Medium", "Standard", "None", "Automatic"}));
  EXPECT_EQ(page->sizeLabel()->text(), QStringLiteral("16 pt"));
  // The theme chosen at the start must survive, while both stored sizes are gone.
  EXPECT_EQ(appearanceSuite().object(QStringLiteral("editorTheme")), QVariant(QStringLiteral("sumi")));
  EXPECT_TRUE(sumi->isSelected());
  EXPECT_FALSE(appearanceSuite().contains(QStringLiteral("editorFontSize")));
  EXPECT_FALSE(platform::UserDefaults::standard().contains(QStringLiteral("editorFontSize")));
  // The editor ends at the default 16 again, so removing the key reaches open editors just as
  // writing it does.
  EXPECT_TRUE(testwait::until([&] { return editor->baseFont.pointSizeF() == 16; }));
}

}  // namespace
}  // namespace nv::testing
