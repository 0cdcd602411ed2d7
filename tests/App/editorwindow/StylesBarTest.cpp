// SPDX-License-Identifier: GPL-3.0-or-later
// The styles bar over a recording editor in a key window: what each control
// and menu entry sends, what it shows for the format at the caret, its two
// edit checks and its redraws.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeySequence>
#include <QVBoxLayout>

#include "App/chrome/BarItem.h"
#include "App/editorwindow/EditorWindowState.h"
#include "App/editorwindow/StylesBar.h"
#include "MarkdownEngine/syntax/theme/MarkdownCallout.h"
#include "MarkdownEngine/syntax/theme/MarkdownHighlightColor.h"
#include "Platform/files/StoredValues.h"
#include "tests/App/editorwindow/FormatMenuFixture.h"

namespace nv {
namespace {

using Menu = StylesBar::Menu;

// Works the bar from both ends: a test either puts a format state into the model and reads back
// which controls are on and which entries are checked, or clicks controls and runs menu actions
// and reads the commands that reach the recorder. Every test calls showBar before it uses the bar,
// because the recorder and bar pointers are null until then. The pane's permission and the
// settings store are shared with the bar, so a test can change the first after the bar is built
// and find the effect of the hide entry in the second.
class StylesBarTest : public testing::WorkspaceWindowsTest {
 protected:
  // The bar and the recording editor in `window`, key, with the editor focused.
  bool showBar(platform::SceneWindow* window) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    recorder = new testing::FormatRequestRecorder;
    // The stretch of 1 gives the editor the spare height. Adding the widgets to the layout makes
    // the content widget their parent, so the fixture's raw pointers own nothing.
    layout->addWidget(recorder, 1);
    // The callback captures the fixture and reads the flag at each call, so setting it to false
    // later takes effect without rebuilding the bar.
    bar = new StylesBar([this] { return editable; }, model, std::nullopt, region, *defaults);
    layout->addWidget(bar);
    window->setContentWidget(content);
    // Activation comes before the focus request because a widget has focus only while its window
    // is active. The result is then waited for, and a false return lets the caller's ASSERT_TRUE
    // end the test early.
    if (!activate(*window)) return false;
    recorder->setFocus();
    return testwait::until([&] { return recorder->hasFocus(); });
  }
  bool showBar() { return showBar(make(QStringLiteral("Note"), QStringLiteral("Norvel.document"))); }

  // Runs every entry of the menu, in order.
  void chooseAll(Menu which) const {
    // Actions are called directly, without opening the menu. Dividers hold another alternative of
    // the variant, so get_if gives null and they are skipped. Received commands pile up across
    // calls, so callers clear the recorder between menus.
    for (BarMenuEntry& entry : bar->entries(which))
      if (auto* item = std::get_if<BarMenuEntry::LocalizedItem>(&entry.value)) item->action();
  }
  // "Title [shortcut] *" per item ("*" when checked), "-" per divider.
  QStringList described(Menu which) const {
    QStringList lines;
    for (const BarMenuEntry& entry : bar->entries(which)) {
      const auto* item = std::get_if<BarMenuEntry::LocalizedItem>(&entry.value);
      if (!item) {
        lines << QStringLiteral("-");
        continue;
      }
      QString line = item->title;
      if (!item->key.isEmpty()) {
        // Qt's key codes for Latin letters and digits equal their upper-case character codes, so
        // "l" becomes Key_L and "1" stays Key_1. toString defaults to the portable format, which
        // gives "Ctrl+Shift+L" on every platform. The check for an empty key above protects at(0).
        const QKeySequence keys(QKeyCombination(item->modifiers, Qt::Key(item->key.at(0).toUpper().unicode())));
        line += QStringLiteral(" [") + keys.toString() + u']';
      }
      if (item->checked) line += QStringLiteral(" *");
      lines << line;
    }
    return lines;
  }
  // The titles of the checked entries of every menu.
  QStringList checkedEntries() const {
    QStringList checked;
    // This order of menus is also the order of the expected titles: heading, list, highlight, then
    // more.
    for (Menu which : {Menu::heading, Menu::list, Menu::highlight, Menu::more}) {
      for (const BarMenuEntry& entry : bar->entries(which)) {
        const auto* item = std::get_if<BarMenuEntry::LocalizedItem>(&entry.value);
        if (item && item->checked) checked << item->title;
      }
    }
    return checked;
  }
  // The controls that show their on state, by tool tip.
  QStringList onControls() const {
    QStringList on;
    // Highlight has both a button and a menu. Its state is read from the menu below, so the name
    // can appear only once in the result.
    for (const char* help : {"To-Do", "Bold", "Italic", "Link", "Table", "Image"})
      if (BarItem::of(bar->button(QString::fromLatin1(help)))->isOn()) on << QString::fromLatin1(help);
    for (auto [which, name] : {std::pair{Menu::heading, "Heading"}, std::pair{Menu::list, "List"},
                               std::pair{Menu::highlight, "Highlight"}, std::pair{Menu::more, "More"}})
      if (bar->menu(which)->item()->isOn()) on << QString::fromLatin1(name);
    return on;
  }

  // Kept in memory, and new for each test, so the visibility setting starts out absent.
  std::unique_ptr<platform::UserDefaults> defaults = platform::UserDefaults::inMemory();
  FormatStateModel model;
  MenuAnchor::Box region;
  bool editable = true;
  testing::FormatRequestRecorder* recorder = nullptr;
  StylesBar* bar = nullptr;
};

TEST_F(StylesBarTest, EveryControlAndEntrySendsItsCommand) {
  ASSERT_TRUE(showBar());
  using C = MarkdownFormatCommand;
  for (const char* help : {"To-Do", "Bold", "Italic", "Highlight", "Link", "Table"}) {
    // Fatal, so that a tool tip that no longer matches ends the test here instead of calling click
    // on null.
    ASSERT_NE(bar->button(QString::fromLatin1(help)), nullptr) << help;
    bar->button(QString::fromLatin1(help))->click();
  }
  EXPECT_EQ(recorder->received,
            (QList<C>{C::todo(), C::bold(), C::italic(), C::highlight(), C::link(QString()), C::table()}))
      << "the link button sends an empty URL";
  EXPECT_TRUE(recorder->hasFocus()) << "the controls leave the focus in the editor";

  recorder->received.clear();
  chooseAll(Menu::heading);
  QList<C> expected{C::heading(0)};
  for (int level = 1; level <= 6; ++level) expected << C::heading(level);
  EXPECT_EQ(recorder->received, expected) << "Body sends level 0";

  recorder->received.clear();
  chooseAll(Menu::list);
  EXPECT_EQ(recorder->received, (QList<C>{C::bulletList(), C::orderedList(), C::todo(), C::blockquote()}));

  recorder->received.clear();
  chooseAll(Menu::highlight);
  expected = {C::setHighlightColor(std::nullopt)};
  // Taken from the full set of colours, so a new colour changes this expectation by itself, while
  // the titles spelled out in the shortcut test need editing by hand.
  for (MarkdownHighlightColor colour : highlightcolor::allCases()) expected << C::setHighlightColor(colour);
  EXPECT_EQ(recorder->received, expected);

  recorder->received.clear();
  chooseAll(Menu::more);
  EXPECT_EQ(recorder->received, (QList<C>{C::strikethrough(), C::inlineCode(), C::codeBlock(), C::inlineMath(),
                                          C::mathBlock(), C::horizontalRule(), C::callout(MarkdownCallout::note),
                                          C::callout(MarkdownCallout::tip), C::callout(MarkdownCallout::warning)}));
  EXPECT_EQ(platform::storedBool(*defaults, QStringLiteral("stylesBarVisible")), false) << "the last entry hides";
}

TEST_F(StylesBarTest, MenusShowTheirShortcuts) {
  ASSERT_TRUE(showBar());
  // No state has been set yet, and the default one has no heading level, so Body carries the
  // check.
  EXPECT_EQ(described(Menu::heading),
            (QStringList{"Body *", "-", "Heading 1 [Ctrl+1]", "Heading 2 [Ctrl+2]", "Heading 3 [Ctrl+3]",
                         "Heading 4 [Ctrl+4]", "Heading 5 [Ctrl+5]", "Heading 6 [Ctrl+6]"}));
  EXPECT_EQ(described(Menu::list), (QStringList{"Bulleted List [Ctrl+L]", "Numbered List [Ctrl+Shift+L]",
                                                "To-Do [Ctrl+Alt+L]", "-", "Quote [Ctrl+Shift+T]"}));
  EXPECT_EQ(described(Menu::highlight),
            (QStringList{"Default Highlight", "-", "Red · Kurenai", "Orange · Yamabuki", "Yellow · Kihada",
                         "Green · Wakatake", "Blue · Tsuyukusa", "Indigo · Konkikyo", "Purple · Fuji"}));
  EXPECT_EQ(described(Menu::more),
            (QStringList{"Strikethrough [Ctrl+Shift+U]", "Inline Code [Ctrl+Shift+K]", "Code Block [Ctrl+Alt+B]",
                         "Inline Math", "Math Block", "Divider [Ctrl+Alt+S]", "-", "Note Callout", "Tip Callout",
                         "Warning Callout", "-", "Hide Styles Bar [Ctrl+Shift+Y]"}));
}

TEST_F(StylesBarTest, ShowsTheFormatAtTheCaret) {
  ASSERT_TRUE(showBar());
  MarkdownFormatState heading3;
  heading3.headingLevel = 3;
  // A highlight with a colour checks that colour's entry; the one below, with the flag but no
  // colour, checks Default Highlight instead.
  MarkdownFormatState red;
  red.isHighlight = true;
  red.highlightColor = MarkdownHighlightColor::red;
  MarkdownFormatState plainHighlight;
  plainHighlight.isHighlight = true;
  MarkdownFormatState numbered;
  numbered.isOrderedList = true;
  MarkdownFormatState quote;
  quote.isBlockquote = true;
  quote.isTodo = true;
  // Every flag: the table, image and more controls and the math, divider
  // and callout entries still never show on.
  MarkdownFormatState everything{6,    true,
                                 true, true,
                                 true, true,
                                 true, true,
                                 true, MarkdownHighlightColor::blue,
                                 true, true,
                                 true, MarkdownTablePosition{1, 1, 3, 2}};
  // The last two columns follow the order of onControls and checkedEntries. In the last row level
  // 6 gives "H6", the numbered symbol wins over the bullet although both list flags are set, and
  // blue checks its own entry but not Default Highlight.
  const struct {
    const char* name;
    MarkdownFormatState state;
    const char* heading;
    const char* listSymbol;
    QStringList on;
    QStringList checked;
  } cases[] = {
      {"nothing", {}, "H", "list.bullet", {}, {"Body"}},
      {"level 3", heading3, "H3", "list.bullet", {"Heading"}, {"Heading 3"}},
      {"red", red, "H", "list.bullet", {"Highlight"}, {"Body", "Red · Kurenai"}},
      {"plain highlight", plainHighlight, "H", "list.bullet", {"Highlight"}, {"Body", "Default Highlight"}},
      {"numbered", numbered, "H", "list.number", {"List"}, {"Body", "Numbered List"}},
      {"quoted to-do", quote, "H", "list.bullet", {"To-Do", "List"}, {"Body", "To-Do", "Quote"}},
      {"everything",
       everything,
       "H6",
       "list.number",
       {"To-Do", "Bold", "Italic", "Link", "Heading", "List", "Highlight"},
       {"Heading 6", "Bulleted List", "Numbered List", "To-Do", "Quote", "Blue · Tsuyukusa", "Strikethrough",
        "Inline Code", "Code Block"}},
  };
  // One bar goes through all rows, so each state must also clear what the previous one showed.
  // Nothing waits after setState: the bar has to be up to date when it returns.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model.setState(c.state);
    EXPECT_EQ(bar->headingText(), QString::fromLatin1(c.heading));
    EXPECT_EQ(bar->listSymbol(), QString::fromLatin1(c.listSymbol));
    EXPECT_EQ(onControls(), c.on);
    EXPECT_EQ(checkedEntries(), c.checked);
  }
}

TEST_F(StylesBarTest, AnEqualStateDrawsOnce) {
  ASSERT_TRUE(showBar());
  MarkdownFormatState bold;
  bold.isBold = true;
  model.setState(bold);
  model.setState(bold);
  // Building the bar is not counted: the first bold state draws once and the equal second one adds
  // nothing. Going back to the default state makes it two.
  EXPECT_EQ(bar->drawCount(), 1);
  model.setState({});
  EXPECT_EQ(bar->drawCount(), 2);
  EXPECT_EQ(bar->shownState(), MarkdownFormatState());
}

TEST_F(StylesBarTest, NothingIsSentWhileThePaneMayNotEdit) {
  ASSERT_TRUE(showBar());
  MarkdownFormatState heading2;
  heading2.headingLevel = 2;
  // A level other than the default makes the final check meaningful, since Body would be checked
  // even if the bar had ignored the model.
  model.setState(heading2);
  editable = false;
  bar->button(QStringLiteral("Bold"))->click();
  // This includes the entry that hides the bar, which the pane's check must stop as well.
  for (Menu which : {Menu::heading, Menu::list, Menu::highlight, Menu::more}) chooseAll(which);
  EXPECT_TRUE(recorder->received.isEmpty());
  EXPECT_FALSE(defaults->contains(QStringLiteral("stylesBarVisible"))) << "the bar stays";
  EXPECT_EQ(checkedEntries(), QStringList{"Heading 2"}) << "the menus still show their checks";
}

TEST_F(StylesBarTest, NothingIsSentWithoutAnEditableDocumentButTheBarHides) {
  // A key workspace window that has no document open.
  const Opened workspace = registerNew(folder(QStringLiteral("root")));
  ASSERT_TRUE(showBar(workspace.window));
  // Confirms the premise. The pane's flag is still true here, so only the lack of an editable
  // document can hold the commands back.
  ASSERT_FALSE(hasEditableDocument());
  bar->button(QStringLiteral("Italic"))->click();
  chooseAll(Menu::list);
  EXPECT_TRUE(recorder->received.isEmpty());
  // Unlike the format commands, hiding needs only the pane's permission, so it works with no
  // document open.
  chooseAll(Menu::more);
  EXPECT_EQ(platform::storedBool(*defaults, QStringLiteral("stylesBarVisible")), false);
}

}  // namespace
}  // namespace nv
