// SPDX-License-Identifier: GPL-3.0-or-later
// The View menu's editor items: their order and keys, the zoom ladder, the
// word count texts and the gates over the focused editor and the front
// window's document.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "App/editorwindow/EditorViewCommands.h"
#include "App/editorwindow/EditorWindowState.h"
#include "App/editorwindow/WordCountText.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "MarkdownEngine/commands/MarkdownTextStatistics.h"
#include "Platform/files/StoredValues.h"
#include "tests/App/editorwindow/FormatMenuFixture.h"

namespace nv {
namespace {

using Zoom = EditorViewCommands::ZoomDirection;

// A size between two steps goes to the neighbour in the asked direction: 16.5 gives 17 or 16. A
// size outside the ladder is clamped first and then stepped, so 40 becomes 32 and zooms out to 28,
// while 5 becomes 11 and zooms in to 12. At either end a further step stays put.
TEST(EditorZoom, StepsAlongTheLadderFromAClampedSize) {
  // Sizes that are not finite count as 16, not as an end of the ladder: infinity zooms out to 15,
  // where clamping to 32 would have given 28.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    double stored;
    Zoom direction;
    double expected;
  } rows[] = {
      {16, Zoom::in, 17},   {18, Zoom::in, 20},    {32, Zoom::in, 32},        {11, Zoom::out, 11}, {20, Zoom::out, 18},
      {16.5, Zoom::in, 17}, {16.5, Zoom::out, 16}, {40, Zoom::out, 28},       {40, Zoom::in, 32},  {5, Zoom::in, 12},
      {5, Zoom::out, 11},   {nan, Zoom::in, 17},   {infinity, Zoom::out, 15},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(EditorViewCommands::zoomedFontSize(row.stored, row.direction), row.expected)
        << row.stored << (row.direction == Zoom::in ? " in" : " out");
  }
}

TEST(WordCountTexts, CountAndReadingTime) {
  // The locale is fixed so that the comma in "1,234" does not depend on the machine running the
  // test.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const auto stats = [](int words, bool selection) {
    MarkdownTextStatistics statistics;
    statistics.words = words;
    statistics.isSelection = selection;
    return statistics;
  };
  EXPECT_EQ(wordCountText(stats(0, false), english), QStringLiteral("0 words"));
  EXPECT_EQ(wordCountText(stats(1, false), english), QStringLiteral("1 word"));
  EXPECT_EQ(wordCountText(stats(1, true), english), QStringLiteral("Selected: 1 word"));
  EXPECT_EQ(wordCountText(stats(1234, false), english), QStringLiteral("1,234 words"));
  EXPECT_EQ(wordCountText(stats(1234, true), english), QStringLiteral("Selected: 1,234 words"));
  // Zero words still read as a minute, the same text as for a value of 1; the plural form is
  // checked with 7.
  EXPECT_EQ(readingTimeText(stats(0, false).readingMinutes()), QStringLiteral("About a minute"));
  EXPECT_EQ(readingTimeText(1), QStringLiteral("About a minute"));
  EXPECT_EQ(readingTimeText(7), QStringLiteral("About 7 minutes"));
}

// Two stores take part: the switches for word count, focus and typewriter mode are read from the
// base fixture's defaults, the font size from the appearance store declared here.
class ViewCommandsTest : public nv::testing::FormatMenuTest {
 protected:
  // Both tests call this before they open a window, so the table with the View commands is in
  // place when the windows appear.
  void makeViewTable() {
    table = std::make_unique<platform::CommandTable>();
    table->add(std::make_unique<EditorViewCommands>(*defaults, *appearance));
    table->evaluate();
  }
  QAction* view(const platform::SceneWindow& window, const char* title) const {
    return item(window, platform::CommandMenu::view, QString::fromUtf8(title));
  }
  // A missing key reads as 16, so the tests need not care whether a size of 16 is stored or simply
  // unset.
  double fontSize() const {
    return appearance->contains(QStringLiteral("editorFontSize"))
               ? appearance->doubleValue(QStringLiteral("editorFontSize"))
               : 16.0;
  }
  // The store lives in memory and belongs to one test's fixture object, so each test starts with
  // no font size set.
  std::unique_ptr<platform::UserDefaults> appearance = platform::UserDefaults::inMemory();
};

TEST_F(ViewCommandsTest, ItemsAndKeysInOrder) {
  makeViewTable();
  const Editor editor = documentWindow();
  // Most items are gated on a focused editor, so without this step the triggers below would meet
  // disabled actions.
  ASSERT_TRUE(focusEditor(editor));
  QStringList titles;
  QList<QList<QKeySequence>> keys;
  for (const QAction* action : menu(*editor.window, platform::CommandMenu::view)->actions()) {
    // Separators take a slot in both lists, which keeps the indices in step: keys[4] belongs to
    // Source Mode and keys[8] to Zoom In.
    titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    keys.append(action->shortcuts());
  }
  EXPECT_EQ(titles, (QStringList{"Customize Toolbar…", "-", "Show Word Count", "Word Count Details", "Source Mode",
                                 "Focus Mode", "Typewriter Mode", "-", "Zoom In", "Zoom Out", "Actual Size"}));
  const auto ctrl = [](Qt::KeyboardModifiers modifiers, Qt::Key key) {
    return QKeySequence(QKeyCombination(modifiers, key));
  };
  EXPECT_EQ(keys[4], QList<QKeySequence>{ctrl(Qt::ControlModifier, Qt::Key_Slash)});
  EXPECT_EQ(keys[5], QList<QKeySequence>{ctrl(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_J)});
  // Zoom In has a second shortcut, Ctrl with the equals key, after the platform's standard one;
  // the order within the list is checked too.
  EXPECT_EQ(keys[8],
            (QList<QKeySequence>{QKeySequence(QKeySequence::ZoomIn), ctrl(Qt::ControlModifier, Qt::Key_Equal)}));
  EXPECT_EQ(keys[9], QList<QKeySequence>{QKeySequence(QKeySequence::ZoomOut)});
  EXPECT_EQ(keys[10], QList<QKeySequence>{ctrl(Qt::ControlModifier, Qt::Key_0)});

  // Each item through its action, on an editable document.
  view(*editor.window, "Zoom In")->trigger();
  EXPECT_EQ(fontSize(), 17);
  view(*editor.window, "Zoom Out")->trigger();
  view(*editor.window, "Zoom Out")->trigger();
  // Two steps down from 17 pass through 16 and end at 15.
  EXPECT_EQ(fontSize(), 15);
  // An item's enabled state is brought up to date after the change and not within it, so the test
  // settles before each look at isEnabled().
  ASSERT_TRUE(settled());
  ASSERT_TRUE(view(*editor.window, "Actual Size")->isEnabled());
  view(*editor.window, "Actual Size")->trigger();
  EXPECT_EQ(fontSize(), 16);
  ASSERT_TRUE(settled());
  EXPECT_FALSE(view(*editor.window, "Actual Size")->isEnabled()) << "at exactly 16";
  // Half a point off is enough to enable the item: the gate compares the exact size and does not
  // round it to 16.
  appearance->set(16.5, QStringLiteral("editorFontSize"));
  ASSERT_TRUE(settled());
  EXPECT_TRUE(view(*editor.window, "Actual Size")->isEnabled());

  // Source mode is kept by the presentation, whereas typewriter and focus mode are written to the
  // defaults, which is why the checks look in different places.
  view(*editor.window, "Source Mode")->trigger();
  EXPECT_TRUE(presentation.sourceMode());
  view(*editor.window, "Typewriter Mode")->trigger();
  view(*editor.window, "Focus Mode")->trigger();
  EXPECT_EQ(platform::storedBool(*defaults, QStringLiteral("typewriterMode")), true);
  EXPECT_EQ(platform::storedBool(*defaults, QStringLiteral("focusMode")), true);
  view(*editor.window, "Word Count Details")->trigger();
  EXPECT_TRUE(presentation.showsWordCountDetails());
  // A second trigger tells opening from toggling: a toggle would close the details again.
  view(*editor.window, "Word Count Details")->trigger();
  EXPECT_TRUE(presentation.showsWordCountDetails()) << "it only opens";

  // Hiding the word count disables the details and leaves them as they were.
  view(*editor.window, "Show Word Count")->trigger();
  // Nothing was stored before, so the first trigger writing false shows that an unset value counts
  // as visible.
  EXPECT_EQ(platform::storedBool(*defaults, QStringLiteral("wordCountVisible")), false);
  ASSERT_TRUE(settled());
  EXPECT_FALSE(view(*editor.window, "Word Count Details")->isEnabled());
  EXPECT_TRUE(presentation.showsWordCountDetails());
}

// The test goes from no focused editor to a focused one whose front document cannot be edited. It
// separates two gates: whether an item is enabled, and whether triggering it has an effect.
TEST_F(ViewCommandsTest, GatesFollowTheFocusedPresentationAndTheEditableDocument) {
  makeViewTable();
  // The content is no real image; the test only needs a file that the workspace does not open as
  // an editable document.
  const QString picture = file(QStringLiteral("ws/pic.png"), "not really");
  const Opened workspace = registerNew(folder(QStringLiteral("ws")));
  const Editor inWorkspace = attachEditor(workspace.window);
  const Editor document = documentWindow();
  ASSERT_TRUE(settled());
  // Titles: Customize, Show Word Count, Details, Source, Focus, Typewriter, Zoom In, Zoom Out, Actual Size.
  EXPECT_EQ(enabled(*document.window, platform::CommandMenu::view), "010010000") << "no focused editor";
  // These are the two items whose digit is 1 in the string above. They work without an editor
  // because they only write to the defaults.
  view(*document.window, "Focus Mode")->trigger();
  view(*document.window, "Show Word Count")->trigger();
  EXPECT_EQ(platform::storedBool(*defaults, QStringLiteral("focusMode")), true);
  EXPECT_EQ(platform::storedBool(*defaults, QStringLiteral("wordCountVisible")), false);
  // The word count counts as visible again once the value is gone, so the details item being off
  // below cannot come from a hidden word count.
  defaults->remove(QStringLiteral("wordCountVisible"));

  // A focused presentation over a workspace showing a picture: enabled, changing nothing.
  ASSERT_TRUE(focusEditor(inWorkspace));
  ASSERT_TRUE(workspace.session->activate(picture));
  ASSERT_TRUE(settled());
  ASSERT_FALSE(hasEditableDocument());
  // The first digit, Customize Toolbar, is cut off. Of the rest only two are 0: the details, which
  // lack an editable document, and Actual Size, because the size is 16.
  EXPECT_EQ(enabled(*workspace.window, platform::CommandMenu::view).substr(1), "10111110") << "at exactly 16";
  for (const char* title : {"Source Mode", "Typewriter Mode", "Zoom In", "Zoom Out"}) {
    view(*workspace.window, title)->trigger();
  }
  // At 16 a reset that wrongly went through would not show, so the size is moved to 20 before
  // Actual Size is triggered.
  appearance->set(20.0, QStringLiteral("editorFontSize"));
  ASSERT_TRUE(settled());
  view(*workspace.window, "Actual Size")->trigger();
  EXPECT_FALSE(presentation.sourceMode());
  EXPECT_FALSE(defaults->contains(QStringLiteral("typewriterMode")));
  EXPECT_EQ(fontSize(), 20);
}

}  // namespace
}  // namespace nv
