// SPDX-License-Identifier: GPL-3.0-or-later
// The side column of a document window's pane over Target.md, in a folder
// where A.md links to it twice (once with an alias) and B.md links
// elsewhere: the outline reveals its headings, the backlinks open their
// link through the side's navigation, stale clicks are dropped, and the
// toggle and reduce motion drive the column.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSplitter>
#include <QTest>

#include "App/chrome/ContentUnavailableView.h"
#include "App/editorwindow/EditorToolbar.h"
#include "App/editorwindow/SideColumn.h"
#include "App/editorwindow/SideColumnInspector.h"
#include "App/editorwindow/SideColumnToggle.h"
#include "App/notes/BacklinksList.h"
#include "App/notes/BacklinksModel.h"
#include "App/notes/BacklinksPanel.h"
#include "App/notes/OutlineModel.h"
#include "App/notes/OutlinePanel.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/commands/MarkdownOutlineViewController.h"
#include "MarkdownEngine/commands/OutlineRowView.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/files/Paths.h"
#include "Platform/view/ReduceMotion.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"

namespace nv::testing {

namespace {

const char* const targetText = "# Intro\n\nText.\n\n# Goals\n\nMore.\n";

struct Navigation {
  QString url;
  std::optional<EditorReveal> reveal;
  MarkdownLinkOpenTarget target;
};

class SideColumnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write(QStringLiteral("Target.md"), targetText);
    write(QStringLiteral("A.md"), "see [[Target]]\n\nmore\n\nand [[Target|the target]] again\n");
    write(QStringLiteral("B.md"), "[[Other]]\n");
    host.text = QString::fromUtf8(targetText);
    host.standard->set(true, QStringLiteral("outlineVisible"));
    platform::motion::setReduceMotionOverride(true);
    ASSERT_TRUE(host.listFolder());
  }
  void TearDown() override {
    delete window.data();
    platform::motion::setReduceMotionOverride(std::nullopt);
  }

  void write(const QString& name, const QByteArray& bytes) {
    QFile file(pathOf(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  QString pathOf(const QString& name) const {
    return QDir(platform::paths::canonical(host.folder.path())).filePath(name);
  }

  // The pane over Target.md in a document window, its outline and backlinks in.
  MarkdownEditorPane& shownPane() {
    window = new platform::SceneWindow(QStringLiteral("document"), QSize(900, 600));
    MarkdownEditorPane::Inputs in = host.inputs();
    in.fileURL = pathOf(QStringLiteral("Target.md"));
    in.documentID = QStringLiteral("target-1");
    pane = new MarkdownEditorPane(in, {host.standard.get(), host.look.get()});
    window->setContentWidget(pane);
    window->makeKeyAndOrderFront();
    window->frame()->resize(QSize(900, 600));
    EXPECT_TRUE(testwait::until([&] {
      return pane->coordinator() && !pane->isEvaluationScheduled() && host.side.outline().items().size() == 2 &&
             host.side.backlinks().results().size() == 1;
    }));
    return *pane;
  }
  SideColumn& column() const { return *pane->sideColumn()->column(); }
  NativeTextView& textView() const { return *pane->coordinator()->textView(); }
  OutlineTableView& table() const { return *column().outlinePanel()->controller()->tableView(); }
  QPoint rowPoint(int row) const {
    return QPoint(table().viewport()->width() / 2, row * OutlineTableView::rowHeight + OutlineTableView::rowHeight / 2);
  }
  qsizetype caret() const { return textView().selectedRange().location; }
  qsizetype headingText(const char* heading) const {
    return QString::fromUtf8(targetText).indexOf(QString::fromUtf8(heading)) + 2;
  }
  // Replaces the side's navigation (the pane's own would open the note) by a recorder.
  void recordNavigation() {
    host.side.navigate = [this](const QString& url, const std::optional<EditorReveal>& reveal,
                                MarkdownLinkOpenTarget target) {
      navigations.append({url, reveal, target});
    };
  }

  EditorPaneHost host;
  QPointer<platform::SceneWindow> window;
  QPointer<MarkdownEditorPane> pane;
  QList<Navigation> navigations;
};

TEST_F(SideColumnTest, ShowsTheOutlineAndBacklinksAndNavigatesFromThem) {
  shownPane();
  ASSERT_TRUE(column().isVisible());
  OutlinePanel& outline = *column().outlinePanel();
  EXPECT_FALSE(outline.isShowingPlaceholder());
  QStringList titles;
  for (const MarkdownOutlineItem& item : outline.controller()->items) titles << item.title;
  EXPECT_EQ(titles, (QStringList{QStringLiteral("Intro"), QStringLiteral("Goals")}));

  BacklinksPanel& backlinks = *column().backlinksPanel();
  EXPECT_EQ(backlinks.headerText(), QStringLiteral("Backlinks"));
  EXPECT_EQ(backlinks.countText(), QStringLiteral("1"));
  EXPECT_EQ(backlinks.message(), QString());
  BacklinksList& hits = *backlinks.list();
  ASSERT_EQ(hits.rows().hitCount(), 2);
  EXPECT_LE(backlinks.height(), SideColumn::backlinksMaximumHeight);
  EXPECT_GT(outline.height(), backlinks.height()) << "the outline takes the rest";
  EXPECT_GE(hits.height(), hits.rectOf({0, 1}).bottom()) << "the whole short list shows";

  // The aliased link opens A.md at its line, searching for the target; the
  // document's own row opens nothing.
  recordNavigation();
  QTest::mouseClick(hits.viewport(), Qt::LeftButton, {}, hits.rectOf({0, -1}).center());
  QTest::mouseClick(hits.viewport(), Qt::LeftButton, {}, hits.rectOf({0, 1}).center());
  ASSERT_TRUE(testwait::until([&] { return !navigations.isEmpty(); }));
  EXPECT_EQ(navigations[0].url, pathOf(QStringLiteral("A.md")));
  EXPECT_EQ(navigations[0].reveal, EditorReveal::find(QStringLiteral("Target"), 4));
  EXPECT_EQ(navigations[0].target, MarkdownLinkOpenTarget::currentTab);

  // From the keyboard: up to the first link, Return opens it.
  hits.setFocus();
  QTest::keyClick(&hits, Qt::Key_Up);
  QTest::keyClick(&hits, Qt::Key_Return);
  ASSERT_TRUE(testwait::until([&] { return navigations.size() == 2; }));
  EXPECT_EQ(navigations[1].reveal, EditorReveal::find(QStringLiteral("Target"), 0));

  // A click on Goals reveals it and hands the keyboard to the editor.
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, rowPoint(1));
  EXPECT_TRUE(testwait::until([&] { return caret() == headingText("# Goals"); })) << caret();
  EXPECT_TRUE(testwait::until([&] { return textView().hasFocus(); }));

  // The arrow keys walk the headings while the list keeps the keyboard.
  table().setFocus();
  QTest::keyClick(&table(), Qt::Key_Up);
  EXPECT_TRUE(testwait::until([&] { return caret() == headingText("# Intro"); })) << caret();
  QTest::keyClick(&table(), Qt::Key_Down);
  EXPECT_TRUE(testwait::until([&] { return caret() == headingText("# Goals"); })) << caret();
  EXPECT_TRUE(table().hasFocus());
}

// Closed gate: neither a heading nor a backlink acts. A backlink whose check
// returns after the side moved to another document opens nothing; neither
// does one whose side is gone by then.
TEST_F(SideColumnTest, ClicksThatMayNotActOrComeTooLateDoNothing) {
  shownPane();
  recordNavigation();
  const WorkspaceSearch::FileResult a = host.side.backlinks().results().first();
  const int shown = host.side.backlinks().generation();
  const SideColumn::Gate closed = [] { return false; };
  const SideColumn::Gate open = [] { return true; };

  const qsizetype before = caret();
  SideColumn::revealHeading(host.side, 1, false, closed);
  SideColumn::openBacklink(host.side, a.file, a.hits[0], shown, closed);
  EXPECT_FALSE(host.side.backlinks().isOpening());
  testwait::turn();
  EXPECT_EQ(caret(), before);

  SideColumn::openBacklink(host.side, a.file, a.hits[0], shown, open);
  ++host.side.navigationGeneration;
  ASSERT_TRUE(testwait::until([&] { return !host.side.backlinks().isOpening(); }));
  EXPECT_TRUE(navigations.isEmpty());

  // A side of its own, released while its click is checked.
  auto other = std::make_shared<EditorSide>();
  other->navigate = host.side.navigate;
  other->backlinks().load(pathOf(QStringLiteral("Target.md")), host.index);
  ASSERT_TRUE(testwait::until([&] { return !other->backlinks().isLoading(); }));
  SideColumn::openBacklink(*other, a.file, a.hits[0], other->backlinks().generation(), open);
  other.reset();
  testwait::run(100);
  EXPECT_TRUE(navigations.isEmpty());

  SideColumn::openBacklink(host.side, a.file, a.hits[0], shown, open);
  ASSERT_TRUE(testwait::until([&] { return !navigations.isEmpty(); }));
}

// The panel says when links are being looked for (the index still lists)
// and when none were found; a long list is capped at 280 points and the
// outline takes the rest of the column.
TEST_F(SideColumnTest, BacklinksPanelStatesAndItsHeight) {
  shownPane();
  BacklinksPanel& panel = *column().backlinksPanel();
  host.index.refresh();
  ASSERT_TRUE(testwait::until([&] { return panel.message() == QStringLiteral("Looking for links…"); }))
      << panel.message().toStdString();
  EXPECT_EQ(panel.countText(), QString());
  EXPECT_FALSE(panel.list()->isVisible());
  ASSERT_TRUE(testwait::until([&] { return panel.countText() == QStringLiteral("1"); }));
  const int shortHeight = panel.height();
  EXPECT_LT(shortHeight, SideColumn::backlinksMaximumHeight) << "no taller than its content";

  QByteArray many;
  for (int line = 0; line < 30; ++line) many += "again [[Target]]\n";
  write(QStringLiteral("C.md"), many);
  host.index.refresh();
  ASSERT_TRUE(testwait::until([&] { return panel.countText() == QStringLiteral("2"); }));
  ASSERT_TRUE(testwait::until([&] { return panel.height() == SideColumn::backlinksMaximumHeight; })) << panel.height();
  EXPECT_EQ(column().outlinePanel()->height() + 1 + panel.height(), column().height());

  host.side.backlinks().load(pathOf(QStringLiteral("B.md")), host.index);
  ASSERT_TRUE(testwait::until([&] { return panel.message() == QStringLiteral("No documents link here."); }));
  EXPECT_FALSE(panel.list()->isVisible());
}

// Without headings, or before the first report, the outline says so; the
// same headings reported again leave the list as it is.
TEST_F(SideColumnTest, NoHeadingsAndRepeatedReports) {
  OutlineModel model;
  OutlinePanel panel(model, {});
  EXPECT_TRUE(panel.isShowingPlaceholder());
  EXPECT_EQ(panel.placeholder()->title(), QStringLiteral("No Headings"));
  EXPECT_EQ(panel.placeholder()->description(), QStringLiteral("Lines that start with # appear here."));
  EXPECT_EQ(panel.placeholder()->symbol(), QStringLiteral("list.bullet.indent"));

  const QList<MarkdownOutlineItem> items{{0, 1, QStringLiteral("One")}, {1, 2, QStringLiteral("Two")}};
  model.setItems(items);
  EXPECT_FALSE(panel.isShowingPlaceholder());
  OutlineRowView* first = panel.controller()->tableView()->rowView(0);
  int changes = 0;
  QObject::connect(&model, &platform::ObservableObject::didChange, [&] { ++changes; });
  model.setItems(items);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(panel.controller()->tableView()->rowView(0), first);
  model.setItems({});
  EXPECT_TRUE(panel.isShowingPlaceholder());
}

// The toolbar's toggle and a user's collapse leave "outlineVisible" off and
// the tool tip "Show Outline"; with reduce motion the column comes and goes
// at once, else it slides.
TEST_F(SideColumnTest, TheToggleAndMotion) {
  shownPane();
  SideColumnInspector& inspector = *pane->sideColumn();
  QAction* toggle = pane->editorToolbar()->outlineToggle();
  EXPECT_EQ(toggle->toolTip(), QStringLiteral("Hide Outline"));
  EXPECT_TRUE(testwait::until([&] { return column().width() == SideColumnInspector::defaultWidth; }))
      << column().width();
  toggle->trigger();
  EXPECT_EQ(host.standard->object(QStringLiteral("outlineVisible")), QVariant(false));
  EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show Outline"));
  ASSERT_TRUE(testwait::until([&] { return !column().isVisible(); }));
  EXPECT_FALSE(inspector.isAnimating());

  platform::motion::setReduceMotionOverride(false);
  toggle->trigger();
  EXPECT_EQ(toggle->toolTip(), QStringLiteral("Hide Outline"));
  ASSERT_TRUE(testwait::until([&] { return column().isVisible(); }));
  EXPECT_TRUE(inspector.isAnimating());
  ASSERT_TRUE(testwait::until([&] { return !inspector.isAnimating(); }));
  EXPECT_EQ(column().width(), SideColumnInspector::defaultWidth);

  // A toggle of its own follows the setting however it changes.
  SideColumnToggle other(*host.standard);
  EXPECT_TRUE(other.action()->isChecked());
  host.standard->set(false, QStringLiteral("outlineVisible"));
  EXPECT_EQ(other.toolTip(), QStringLiteral("Show Outline"));
  EXPECT_EQ(other.toolbarItem().identifier, QStringLiteral("sideColumn"));
  EXPECT_EQ(other.toolbarItem().symbolName, QStringLiteral("sidebar.right"));
  EXPECT_EQ(other.toolbarItem().label, QStringLiteral("Outline"));
}

}  // namespace

}  // namespace nv::testing
