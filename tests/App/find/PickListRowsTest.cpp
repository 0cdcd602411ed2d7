// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the Open Quickly and "[[" lists: bold hit letters, the
// selected-row background of a theme with and without a selection marker,
// one accessible button per row, and the completion list over an index:
// its rows, a click that chooses, a selection move that is announced.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/chrome/QuickOpenAnnouncement.h"
#include "App/chrome/SelectedRowBackground.h"
#include "App/find/QuickOpenRow.h"
#include "App/look/ThemeStore.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/WikiCompletionList.h"
#include "App/notes/WikiCompletionModel.h"
#include "Platform/files/Paths.h"
#include "Platform/files/UserDefaults.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

// Fixes the values the pixel checks depend on, whatever the built-in theme contains. The green
// fill and the red marker lie far apart, so the tolerance of pickListNear cannot mistake one for
// the other.
WindowStyle pickListStyle(bool marker) {
  ThemeFile theme = ThemeStore::shared().theme(QStringLiteral("kinari"));
  theme.chrome.radius = 10;
  theme.chrome.selection = platform::Color::srgb(0.2, 0.6, 0.3);
  theme.chrome.selectionMarker = marker ? std::optional(platform::Color::srgb(0.9, 0.1, 0.1)) : std::nullopt;
  return WindowStyle(theme);
}

// The row alone, over nothing.
QImage pickListPaint(QWidget& row) {
  // Starting from a transparent image makes alpha 0 mean that the row painted nothing there.
  // Rendering with DrawChildren alone leaves out the window background, which would otherwise fill
  // each pixel.
  QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Allows a difference of 3 per channel for rounding in colour conversion and premultiplied alpha.
// Alpha is compared too, so a half-transparent edge does not pass as the solid colour.
bool pickListNear(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
         std::abs(a.blue() - b.blue()) <= 3 && std::abs(a.alpha() - b.alpha()) <= 3;
}

// Neighbouring hits share one bold element, while separate hits each get their own. In the
// accented word the second hit is character 5 although it starts at code unit 6, and the letter
// after the emoji is character 2 but code unit 3. Escaping has to come after the name is split by
// position: done before, a single "<" would count as four characters.
TEST(QuickOpenRowTitle, BoldsTheHitCharacters) {
  struct Case {
    const char16_t* name;
    QList<qint64> hits;
    const char16_t* markup;  // inside the span
  } cases[] = {
      {u"Plan", {}, u"Plan"},
      {u"Plan", {0, 1}, u"<b>Pl</b>an"},
      {u"Plan", {0, 3}, u"<b>P</b>la<b>n</b>"},
      // Positions count user-perceived characters, not code units.
      {u"Re\u0301sume\u0301", {1, 5}, u"R<b>e\u0301</b>sum<b>e\u0301</b>"},
      {u"a\U0001F600b", {2}, u"a\U0001F600<b>b</b>"},
      {u"<a&b>", {0}, u"<b>&lt;</b>a&amp;b&gt;"},
  };
  for (const Case& c : cases) {
    const QString name = QString::fromUtf16(c.name);
    // The span is there even without hits. Its white-space rule keeps runs of spaces in a name,
    // which rich text would otherwise fold into one.
    EXPECT_EQ(QuickOpenRow::titleMarkup(name, c.hits), QStringLiteral("<span style=\"white-space: pre\">") +
                                                           QString::fromUtf16(c.markup) + QStringLiteral("</span>"))
        << name.toStdString();
  }
}

TEST(QuickOpenRowLook, SelectedBackgroundWithAndWithoutAMarker) {
  const WorkspaceFile file(QStringLiteral("/n/far/Plan.md"), QStringLiteral("far/Plan.md"));
  QuickOpenRow row({file, 10, {0}}, {});
  row.resize(300, 40);
  // The folder comes from the relative path. A document at the top level has none, and its row
  // then has no folder label at all instead of an empty one.
  EXPECT_EQ(row.folderLine()->text(), QStringLiteral("far"));
  EXPECT_EQ(
      QuickOpenRow({WorkspaceFile(QStringLiteral("/n/Plan.md"), QStringLiteral("Plan.md")), 0, {}}, {}).folderLine(),
      nullptr);

  const WindowStyle marked = pickListStyle(true);
  row.setStyle(marked);
  const QImage unselected = pickListPaint(row);
  EXPECT_EQ(unselected.pixelColor(150, 1).alpha(), 0) << "nothing behind a row that is not selected";

  row.setSelected(true);
  // Colours are resolved for this row, so the expected values match the appearance it is painted
  // in.
  const QColor fill = barColor(marked.selection, &row);
  const QColor marker = barColor(*marked.selectionMarker, &row);
  // With a marker, the columns at x 0 and 1 are red from top to bottom, and the fill starts at x
  // 2. The pixel at (299, 0) is the top right corner, which a rounded shape would leave empty.
  QImage flat = pickListPaint(row);
  for (const QPoint at : {QPoint(0, 0), QPoint(1, 20), QPoint(0, 39)})
    EXPECT_TRUE(pickListNear(flat.pixelColor(at), marker));
  EXPECT_TRUE(pickListNear(flat.pixelColor(2, 20), fill)) << "the bar is 2 wide";
  EXPECT_TRUE(pickListNear(flat.pixelColor(299, 0), fill)) << "square corners";

  const WindowStyle plain = pickListStyle(false);
  // The row stays selected while its style changes, so this also checks that a new style replaces
  // the marker look.
  row.setStyle(plain);
  QImage rounded = pickListPaint(row);
  // Without a marker the corner pixel lies outside the curve. The middle of the left edge, red
  // before, now shows the fill.
  EXPECT_EQ(rounded.pixelColor(0, 0).alpha(), 0) << "rounded corners";
  EXPECT_TRUE(pickListNear(rounded.pixelColor(1, 20), fill)) << "no marker";
  EXPECT_TRUE(pickListNear(rounded.pixelColor(150, 1), fill));
  // The corner is not the theme's radius itself: 10 gives 7 here, while the small radius of 3
  // below is raised to 4.
  EXPECT_DOUBLE_EQ(SelectedRowBackground::cornerRadius(plain), 7);
  ThemeFile small = ThemeStore::shared().theme(QStringLiteral("kinari"));
  small.chrome.radius = 3;
  EXPECT_DOUBLE_EQ(SelectedRowBackground::cornerRadius(WindowStyle(small)), 4);
}

TEST(QuickOpenRowAccess, OneButtonThatIsSelectedAndPresses) {
  int chosen = 0;
  QuickOpenRow row({WorkspaceFile(QStringLiteral("/n/far/Plan.md"), QStringLiteral("far/Plan.md")), 0, {}},
                   [&] { ++chosen; });
  // Qt keeps and owns this interface, so the test must not delete it. The same pointer is used
  // again after the selection changes, which shows that its state is read live from the row.
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&row);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->role(), QAccessible::Button);
  // The folder is part of the spoken name, so that two documents with the same title can be told
  // apart.
  EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Plan, far"));
  EXPECT_EQ(element->childCount(), 0) << "icon and texts are not elements of their own";
  EXPECT_FALSE(element->state().selected);
  row.setSelected(true);
  EXPECT_TRUE(element->state().selected);
  ASSERT_NE(element->actionInterface(), nullptr);
  // A press through accessibility has to run the same callback that was handed to the row's
  // constructor.
  element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(chosen, 1);
}

// Provides a small folder on disk, an index that has finished reading it, and a completion model
// fed by typed(). Announcements are collected in spoken, so tests can check what would be said.
class WikiCompletionListTest : public nv::testing::FileSandbox {
 protected:
  void SetUp() override {
    nv::testing::FileSandbox::SetUp();
    root = path(QStringLiteral("listroot"));
    // Three of the names contain "plan", one of them in a subfolder under the same title as
    // another, so the folder is needed to tell them apart.
    for (const char* relative : {"Current.md", "Plan.md", "Planets.md", "notes/Plan.md", "Other.md"}) {
      const QString file = root + QLatin1Char('/') + QString::fromLatin1(relative);
      QDir().mkpath(platform::paths::deletingLastComponent(file));
      write(file, "# Title\n");
    }
    // Done once the folder exists, so that links in its path can be resolved. typed() builds the
    // current document's path from the same root, which keeps it in the form the index was given.
    root = platform::paths::canonical(root);
    index.watch(root, DocumentIndex::documentWindowLimit);
    // Indexing goes on in the background. Both conditions are needed: the index may not be
    // refreshing simply because it has not started, and a generation above 0 alone does not say
    // that the work is over.
    ASSERT_TRUE(testwait::until([&] { return index.generation() > 0 && !index.isRefreshing(); }));
    // The recorder holds a pointer to this fixture, so TearDown removes it before the fixture is
    // destroyed.
    setDocumentAnnouncementRecorder([this](const QString& text) { spoken << text; });
  }
  void TearDown() override {
    setDocumentAnnouncementRecorder({});
    nv::testing::FileSandbox::TearDown();
  }

  // Stands in for an editor whose selection is a wiki link with the given text, opening brackets
  // included. Both ranges cover the same characters, as no markup is hidden here. The model is
  // updated directly, so matches can be read right after the call.
  void typed(const QString& text) {
    InlineSelectionState state;
    state.kind = InlineSelectionKind::wikiLink;
    state.selection.displayRange = platform::Range(0, text.size());
    state.selection.storageRange = platform::Range(0, text.size());
    state.selection.placeholder = text;
    model.update(state, root + QStringLiteral("/Current.md"), index);
  }

  QString root;
  DocumentIndex index;
  WikiCompletionModel model;
  QStringList spoken;
  std::unique_ptr<platform::UserDefaults> suite = platform::UserDefaults::inMemory();
};

TEST_F(WikiCompletionListTest, ShowsTheOfferedDocumentsChoosesOnAClickAndAnnouncesMoves) {
  QList<QuickOpenRanking::Match> chosen;
  // Declared before the list, which keeps a pointer to it, so that it is destroyed after the list.
  CurrentTheme theme(suite.get());
  WikiCompletionList list(
      model, [&](const QuickOpenRanking::Match& match) { chosen << match; }, nullptr, &theme);
  model.setAnchor(QRectF(0, 0, 1, 10));
  typed(QStringLiteral("[[plan"));
  // Plan, Planets and the Plan in notes.
  ASSERT_EQ(model.matches().size(), 3);
  ASSERT_EQ(list.rows().size(), 3);
  EXPECT_EQ(list.width(), WikiCompletionList::listWidth);
  QStringList shown;
  for (AccessibleChoice* row : list.rows()) shown << row->accessibleName();
  QStringList offered;
  // Builds the expected names from the model's matches, so the comparison checks the rows' order
  // as well as their texts without fixing a ranking.
  for (const QuickOpenRanking::Match& match : model.matches())
    offered << (match.file.folder().isEmpty() ? match.file.name()
                                              : match.file.name() + QStringLiteral(", ") + match.file.folder());
  EXPECT_EQ(shown, offered);
  EXPECT_TRUE(offered.contains(QStringLiteral("Plan, notes")));
  EXPECT_TRUE(list.rows()[0]->isSelected());
  EXPECT_TRUE(spoken.isEmpty()) << "a first list is not announced";

  // The argument is a step, not a row number: 1 goes from the first row to the second, and 0
  // further down stays where it is and must say nothing.
  model.moveSelection(1);
  EXPECT_EQ(spoken, QStringList{offered[1]});
  EXPECT_TRUE(list.rows()[1]->isSelected());
  EXPECT_FALSE(list.rows()[0]->isSelected());
  model.moveSelection(0);
  EXPECT_EQ(spoken.size(), 1) << "no move, nothing said";

  // Rows made while the list shows are placed at once.
  list.show();
  // Going to another query and back changes the rows while the list is visible. No event loop turn
  // follows, so a layout put off until later would fail the checks on height and position.
  typed(QStringLiteral("[[planets"));
  typed(QStringLiteral("[[plan"));
  ASSERT_EQ(list.rows().size(), 3);
  for (AccessibleChoice* row : list.rows()) {
    EXPECT_TRUE(row->isVisible());
    EXPECT_GT(row->height(), 0);
    EXPECT_TRUE(list.rect().contains(row->geometry()));
  }

  // A click on a row that is not selected chooses it.
  model.moveSelection(-model.selection());
  // The step back by the current selection has put it on the first row, so this row is not
  // selected when it is clicked.
  AccessibleChoice* third = list.rows()[2];
  QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(4, third->height() / 2));
  // Exactly one choice for one click; the assertion also protects the access to the first element
  // below.
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0], model.matches()[2]);
}

TEST_F(WikiCompletionListTest, TheThemeDecidesBetweenTheMarkerAndTheRoundedFill) {
  // The two themes are copies that differ only in the marker, so a difference in painting can come
  // from nothing else.
  ThemeFile marked = ThemeStore::shared().theme(QStringLiteral("kinari"));
  marked.chrome.selectionMarker = platform::Color::srgb(0.9, 0.1, 0.1);
  ThemeFile plain = marked;
  plain.chrome.selectionMarker.reset();
  // Declared before the theme, which is given a pointer to it and looks up the ids set below in it
  // instead of in the shared store.
  ThemeStore store(
      {ThemeEntry(QStringLiteral("marked"), QUrl(), marked), ThemeEntry(QStringLiteral("plain"), QUrl(), plain)});
  CurrentTheme theme(suite.get(), &store);
  model.setAnchor(QRectF(0, 0, 1, 10));
  // The matches exist before either list is made, so each new list has to fill its rows from the
  // model's present state.
  typed(QStringLiteral("[[plan"));
  for (const bool marker : {true, false}) {
    suite->set(marker ? QStringLiteral("marked") : QStringLiteral("plain"), QStringLiteral("editorTheme"));
    // Checks that the setting reached the theme; otherwise a wrong id would look like a painting
    // error.
    ASSERT_EQ(theme.style().selectionMarker.has_value(), marker) << "the fixture's themes";
    WikiCompletionList list(model, {}, nullptr, &theme);
    list.show();
    AccessibleChoice* row = list.rows()[0];
    const QImage painted = pickListPaint(*row);
    const QColor fill = barColor(theme.style().selection, row);
    if (marker) {
      EXPECT_TRUE(pickListNear(painted.pixelColor(0, 0), barColor(*theme.style().selectionMarker, row)));
      // Just past the marker, which takes the first two columns.
      EXPECT_TRUE(pickListNear(painted.pixelColor(3, 1), fill));
    } else {
      EXPECT_EQ(painted.pixelColor(0, 0).alpha(), 0);
      EXPECT_TRUE(pickListNear(painted.pixelColor(row->width() / 2, 1), fill));
    }
    // Only the selected row has a background, so the second row must be empty at a point where the
    // first one shows the fill.
    EXPECT_EQ(pickListPaint(*list.rows()[1]).pixelColor(row->width() / 2, 1).alpha(), 0);
  }
}

}  // namespace
}  // namespace nv
