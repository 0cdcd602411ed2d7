// SPDX-License-Identifier: GPL-3.0-or-later
// Links end to end in a shown editor built through the wrapper: a click on
// a Markdown link asks the host to navigate, a click on its outer edge
// places the caret instead, the context menu heads with the link items and
// a declined wiki link reaches the host's click callback one turn later,
// a stale item does nothing, and a wiki link the caret leaves shows its
// target's new name as one undo step.
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/commands/MarkdownLinkReference.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"
#include "Platform/view/ScrollView.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;
using LinkRef = MarkdownLinkReference;
using LinkTarget = MarkdownLinkOpenTarget;

class LinkNavigationWindowResolver final : public WikiLinkResolver {
 public:
  std::optional<WikiLinkResolution> resolve(const QString& displayName, Range) override {
    return WikiLinkResolution{displayName, true};
  }
  std::optional<QString> name(const QString& forID) override {
    return forID == u"id-1" ? std::optional<QString>(currentName) : std::nullopt;
  }
  QString currentName = QStringLiteral("Old");
};

class LinkNavigationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  }
  void open(const QString& stored) {
    host = std::make_unique<test::WrapperHost>(stored);
    host->wrapper.configuration.services.wikiLinks = resolver;
    host->wrapper.onLinkNavigation = [this](const LinkRef& reference, LinkTarget target) {
      navigations.emplace_back(reference, target);
      return hostNavigates;
    };
    host->wrapper.onCanNavigateLink = [](const LinkRef&) { return true; };
    host->wrapper.onLinkClick = [this](const QString& link) { clicks.append(link); };
    host->make();
    ASSERT_TRUE(host->show(QSize(640, 300)));
    host->window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host->window));
    host->coordinator->restyleDocument({Range(0, view().string().size())}, std::nullopt);
    view().setFocus();
    testwait::run(50);
  }
  NativeTextView& view() { return host->view(); }
  // The window point at `fraction` of the width of the character at `index`.
  QPoint windowPointIn(qsizetype index, double fraction) {
    const QRectF left = view().caretRectForLocation(index, platform::Affinity::downstream);
    const QRectF right = view().caretRectForLocation(index + 1, platform::Affinity::upstream);
    const QPointF at(left.x() + (right.x() - left.x()) * fraction, left.center().y());
    return view().mapTo(&host->window, view().widgetFromView(at).toPoint());
  }
  void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(host->window.windowHandle(), button, Qt::NoModifier, at);
    testwait::turn();
  }
  QMenu* openMenuAt(qsizetype index) {
    click(windowPointIn(index, 0.5), Qt::RightButton);
    if (!testwait::until([] { return QApplication::activePopupWidget() != nullptr; })) return nullptr;
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  static QAction* menuItem(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions())
      if (action->text() == title) return action;
    return nullptr;
  }

  std::shared_ptr<LinkNavigationWindowResolver> resolver = std::make_shared<LinkNavigationWindowResolver>();
  std::unique_ptr<test::WrapperHost> host;
  bool hostNavigates = true;
  std::vector<std::pair<LinkRef, LinkTarget>> navigations;
  QStringList clicks;
};

TEST_F(LinkNavigationWindowTest, ClicksAndTheContextMenuHandLinksToTheHost) {
  // "See " 0..4, "[docs](notes/a.md)" 4..22, " and " 22..27, "[[Old]]" 27..34.
  open(QStringLiteral("See [docs](notes/a.md) and [[Old|id-1]] here.\n"));
  ASSERT_EQ(view().string(), QStringLiteral("See [docs](notes/a.md) and [[Old]] here.\n"));
  testshot::save(host->window, QStringLiteral("links-styled.png"));

  click(windowPointIn(6, 0.5));
  ASSERT_EQ(navigations.size(), 1u);
  EXPECT_EQ(navigations.back(), std::make_pair(LinkRef::markdown("notes/a.md"), LinkTarget::currentTab));
  EXPECT_TRUE(view().linkClickDidNavigate);

  // Far from the last click, so that this is no double click.
  testwait::run(QApplication::doubleClickInterval() + 50);
  click(windowPointIn(5, 0.1));
  EXPECT_EQ(view().selectedRange(), Range(4, 0));
  EXPECT_EQ(navigations.size(), 1u);
  testwait::run(50);
  testshot::save(host->window, QStringLiteral("links-edge-click.png"));

  // The menu of a wiki link the host declines.
  view().setSelectedRange(Range(view().string().size(), 0));
  testwait::run(QApplication::doubleClickInterval() + 50);
  hostNavigates = false;
  QMenu* menu = openMenuAt(30);
  ASSERT_NE(menu, nullptr);
  QStringList titles;
  for (const QAction* action : menu->actions()) titles.append(action->isSeparator() ? "-" : action->text());
  ASSERT_GE(titles.size(), 4);
  EXPECT_EQ(titles.mid(0, 4), (QStringList{"Open Link", "Open Link in New Tab", "Open Link in New Window", "-"}));
  testwait::run(150);
  testshot::save(*menu, QStringLiteral("links-menu.png"));
  menuItem(*menu, "Open Link in New Window")->trigger();
  menu->close();
  EXPECT_EQ(navigations.back(), std::make_pair(LinkRef::wiki("id-1"), LinkTarget::newWindow));
  EXPECT_TRUE(clicks.isEmpty());
  testwait::turn();
  EXPECT_EQ(clicks, QStringList{"id-1"});

  // An item chosen after the text changed does nothing.
  testwait::run(QApplication::doubleClickInterval() + 50);
  menu = openMenuAt(30);
  ASSERT_NE(menu, nullptr);
  QAction* stale = menuItem(*menu, "Open Link");
  ASSERT_NE(stale, nullptr);
  view().insertText(QStringLiteral("!"), Range(0, 0));
  const size_t asked = navigations.size();
  stale->trigger();
  menu->close();
  testwait::turn();
  EXPECT_EQ(navigations.size(), asked);
  EXPECT_EQ(clicks, QStringList{"id-1"});
}

TEST_F(LinkNavigationWindowTest, LeavingAWikiLinkShowsItsTargetsNewName) {
  QString stored;
  for (int i = 0; i < 30; ++i) stored += QStringLiteral("Line %1 of filler text.\n").arg(i);
  const qsizetype linkStart = stored.size();
  stored += QStringLiteral("See [[Old|id-1]] now.\n");
  for (int i = 0; i < 30; ++i) stored += QStringLiteral("More %1 of filler text.\n").arg(i);
  open(stored);
  // "See " then "[[Old]]": the name starts 6 into the line.
  const qsizetype name = linkStart + 6;
  view().setSelectedRange(Range(name + 1, 0));
  view().scrollRangeToVisible(Range(name, 3));
  testwait::run(50);
  resolver->currentName = QStringLiteral("New");
  const QPointF scrolled = host->scroll->clipBounds().topLeft();

  QTest::keyClick(&view(), Qt::Key_Right);  // still inside: nothing changes
  testwait::turn();
  EXPECT_EQ(view().string().mid(name, 3), QStringLiteral("Old"));
  // Out past the closing brackets, one key at a time.
  for (int i = 0; i < 5 && view().string().mid(name, 3) == u"Old"; ++i) {
    QTest::keyClick(&view(), Qt::Key_Right);
    testwait::turn();
  }
  EXPECT_EQ(view().string().mid(linkStart, 16), QStringLiteral("See [[New]] now."));
  EXPECT_EQ(view().textStorage().attribute(attr::wikiLinkID(), name).toString(), QStringLiteral("id-1"));
  EXPECT_EQ(host->scroll->clipBounds().topLeft(), scrolled);
  ASSERT_NE(view().undoManager(), nullptr);
  EXPECT_EQ(view().undoManager()->undoActionName(), QStringLiteral("Update Link Name"));
  EXPECT_TRUE(testwait::until([&] { return host->hostText.contains(QStringLiteral("[[New|id-1]]")); }));
  testwait::run(50);
  testshot::save(host->window, QStringLiteral("links-renamed.png"));

  QTest::keyClick(&view(), Qt::Key_Z, Qt::ControlModifier);
  testwait::turn();
  EXPECT_EQ(view().string().mid(linkStart, 16), QStringLiteral("See [[Old]] now."));
}

}  // namespace
}  // namespace nv
