// SPDX-License-Identifier: GPL-3.0-or-later
// Links handed to the host: the reference at a character, the context
// menu's link items and what a chosen item does, link clicks, and the
// refresh of a wiki link's shown name.
#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/commands/MarkdownLinkReference.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FormatCoordinatorFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace nv {
namespace test {

// Receives the URLs the desktop would open, per scheme.
class LinkOpenRecorder : public QObject {
  Q_OBJECT

 public:
  // The desktop services call this by its name through the meta-object system, so it must stay
  // invokable and keep the name passed to setUrlHandler.
  Q_INVOKABLE void open(const QUrl& url) { urls.append(url); }
  QList<QUrl> urls;
};

}  // namespace test

namespace {

using platform::AttrKey;
using platform::Range;
using LinksTestRef = MarkdownLinkReference;
using LinksTestTarget = MarkdownLinkOpenTarget;

// A resolver whose answers the tests control: any name resolves to itself, while an identifier has
// a name only if a test has put one into the table.
class LinksTestResolver final : public WikiLinkResolver {
 public:
  explicit LinksTestResolver(bool byName) : byName_(byName) {}
  std::optional<WikiLinkResolution> resolve(const QString& displayName, Range) override {
    return WikiLinkResolution{displayName, true};
  }
  // An identifier without an entry gives no name at all, which differs from an entry holding an
  // empty name.
  std::optional<QString> name(const QString& forID) override {
    const auto found = names.constFind(forID);
    return found == names.constEnd() ? std::nullopt : std::optional<QString>(*found);
  }
  bool resolvesByName() const override { return byName_; }
  // Public, so that a test can add names through the pointer it keeps after the configuration has
  // received the resolver.
  QHash<QString, QString> names;

 private:
  bool byName_;
};

// Sets up the coordinator as a host would and records what it reports back. The recorded lists
// keep growing through a test, even when the host callbacks are replaced.
class LinksTest : public test::FormatCoordinatorTest {
 protected:
  // Runs before the fixture's members are destroyed, so the view lets go of its delegate while
  // everything still exists.
  void TearDown() override { view.setDelegate(nullptr); }
  // Changes a copy of the current configuration and sets it back, so the other settings survive.
  // The returned pointer shares ownership with the configuration, which lets the test alter the
  // resolver's names later.
  std::shared_ptr<LinksTestResolver> useResolver(bool byName) {
    auto resolver = std::make_shared<LinksTestResolver>(byName);
    MarkdownEditorConfiguration configuration = coordinator.configuration();
    configuration.services.wikiLinks = resolver;
    coordinator.setConfiguration(configuration);
    return resolver;
  }
  // There is no helper to switch this mode off again, so tests call it after their checks on
  // rendered links.
  void setRawSourceMode() {
    MarkdownEditorConfiguration configuration = coordinator.configuration();
    configuration.rawSourceMode = true;
    coordinator.setConfiguration(configuration);
  }
  // A host that records navigations and answers `navigates`.
  void hostNavigates(bool navigates) {
    // The call is recorded before the answer is given, so refused navigations count as well.
    coordinator.onLinkNavigation = [this, navigates](const LinksTestRef& reference, LinksTestTarget target) {
      navigations.emplace_back(reference, target);
      return navigates;
    };
    // Menu items need this callback besides the one for navigation; agreeing to each link keeps it
    // from hiding any.
    coordinator.onCanNavigateLink = [](const LinksTestRef&) { return true; };
    // Receives the fallback for wiki links when the navigation above was refused.
    coordinator.onLinkClick = [this](const QString& link) { clicks.append(link); };
  }
  // Separators appear as "-", so one list comparison covers both the order and the grouping of the
  // menu.
  static QStringList titles(const QMenu& menu) {
    QStringList result;
    for (const QAction* action : menu.actions()) result.append(action->isSeparator() ? "-" : action->text());
    return result;
  }
  // The title must match in full, so "Open Link" does not find "Open Link in New Tab". The result
  // is null when no item matches, and of equal titles the first is taken.
  static QAction* item(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions())
      if (action->text() == title) return action;
    return nullptr;
  }

  // Holds reference and target in the order in which the host was asked.
  std::vector<std::pair<LinksTestRef, LinksTestTarget>> navigations;
  QStringList clicks;
};

TEST_F(LinksTest, FindsTheLinkAtACharacter) {
  // "[docs](notes/a.md)" 0..18, " " 18, "[[Old]]" 19..26.
  const QString text = QStringLiteral("[docs](notes/a.md) [[Old]] end");
  show(text);
  // The opening bracket at 0 and a character of the destination at 12 both belong to the link; the
  // reference holds the destination, not the title.
  EXPECT_EQ(coordinator.linkReference(0, view), LinksTestRef::markdown("notes/a.md"));
  EXPECT_EQ(coordinator.linkReference(12, view), LinksTestRef::markdown("notes/a.md"));
  // The link's end is exclusive: its last character is 17, so the space at 18 has none.
  EXPECT_EQ(coordinator.linkReference(18, view), std::nullopt);
  EXPECT_EQ(coordinator.linkReference(-1, view), std::nullopt);
  // The index one past the last character is refused, as is the negative one above.
  EXPECT_EQ(coordinator.linkReference(text.size(), view), std::nullopt);

  // Without a resolver nor an identifier: the text between the brackets;
  // then the identifier the view keeps; a resolver by name: the text again.
  EXPECT_EQ(coordinator.linkReference(22, view), LinksTestRef::wiki("Old"));
  // The key is the whole "[[Old]]", start 19 and length 7. The range stored in the entry has
  // another length, and the entry is found all the same.
  coordinator.wikiLinkMetadata.insert(WikiLinkService::RangeKey(19, 7), {QStringLiteral("meta-id"), Range(19, 12)});
  EXPECT_EQ(coordinator.linkReference(22, view), LinksTestRef::wiki("meta-id"));
  // Covers the name alone, 21 to 23. The identifier on the text wins over the one in the metadata,
  // which is still present.
  view.textStorage().addAttribute(attr::wikiLinkID(), QStringLiteral("id-1"), Range(21, 3));
  EXPECT_EQ(coordinator.linkReference(22, view), LinksTestRef::wiki("id-1"));
  useResolver(false);
  EXPECT_EQ(coordinator.linkReference(22, view), LinksTestRef::wiki("id-1"));
  // Attribute and metadata both remain in place, so "Old" comes back only because this resolver
  // works by name.
  useResolver(true);
  EXPECT_EQ(coordinator.linkReference(22, view), LinksTestRef::wiki("Old"));

  setRawSourceMode();
  EXPECT_EQ(coordinator.linkReference(2, view), std::nullopt);
}

TEST_F(LinksTest, MenuItemsNeedBothHostCallbacksAndHeadTheMenu) {
  show(QStringLiteral("[docs](notes/a.md) plain"));
  QMenu menu;
  // Stands for an item that the menu already has. The coordinator's own "Open Link" later takes
  // its place, so the title must appear only once.
  menu.addAction(QStringLiteral("Open Link"))->setObjectName(QStringLiteral("_openLinkFromMenu:"));
  menu.addAction(QStringLiteral("Copy"));

  // Navigation without the question: the menu stays as it was.
  coordinator.onLinkNavigation = [](const LinksTestRef&, LinksTestTarget) { return true; };
  coordinator.addLinkMenuItems(&menu, 2, &view);
  EXPECT_EQ(titles(menu), (QStringList{"Open Link", "Copy"}));
  // The host refuses this link.
  coordinator.onCanNavigateLink = [](const LinksTestRef& reference) { return reference.value != u"notes/a.md"; };
  coordinator.addLinkMenuItems(&menu, 2, &view);
  EXPECT_EQ(titles(menu), (QStringList{"Open Link", "Copy"}));

  coordinator.onCanNavigateLink = [](const LinksTestRef&) { return true; };
  // Index 20 lies in "plain", behind the link's last character at 17.
  coordinator.addLinkMenuItems(&menu, 20, &view);  // no link there
  EXPECT_EQ(titles(menu), (QStringList{"Open Link", "Copy"}));
  // The refused calls above left the menu untouched, so the same one can serve here. The new items
  // go in front, with a separator before "Copy".
  coordinator.addLinkMenuItems(&menu, 2, &view);
  EXPECT_EQ(titles(menu), (QStringList{"Open Link", "Open Link in New Tab", "Open Link in New Window", "-", "Copy"}));

  // An empty menu gets no separator; raw source mode finds no link.
  QMenu empty;
  coordinator.addLinkMenuItems(&empty, 2, &view);
  EXPECT_EQ(titles(empty), (QStringList{"Open Link", "Open Link in New Tab", "Open Link in New Window"}));
  setRawSourceMode();
  QMenu raw;
  coordinator.addLinkMenuItems(&raw, 2, &view);
  EXPECT_TRUE(raw.actions().isEmpty());
}

TEST_F(LinksTest, ChosenItemsNavigateOrFallBackOnlyWhileTheTextIsUnchanged) {
  show(QStringLiteral("[[Old]] and [docs](notes/a.md)"));
  view.textStorage().addAttribute(attr::wikiLinkID(), QStringLiteral("id-1"), Range(2, 3));
  hostNavigates(false);
  // Set by hand so that the check below can tell that choosing an item clears it.
  wikiLinkActive = true;
  QMenu menu;
  coordinator.addLinkMenuItems(&menu, 3, &view);
  // Triggering runs the handler at once, so the host's answer is already recorded on the next
  // line, without a turn of the event loop.
  item(menu, "Open Link in New Window")->trigger();
  ASSERT_EQ(navigations.size(), 1u);
  EXPECT_EQ(navigations.back(), std::make_pair(LinksTestRef::wiki("id-1"), LinksTestTarget::newWindow));
  EXPECT_FALSE(wikiLinkActive);
  EXPECT_TRUE(clicks.isEmpty());  // the fallback waits for the next turn
  testwait::turn();
  EXPECT_EQ(clicks, QStringList{"id-1"});

  // A fallback the text overtakes is dropped.
  item(menu, "Open Link")->trigger();
  // The insertion comes between the choice and the next turn, while the fallback is still pending.
  // It lies behind the link, yet any change of the text is enough to drop the click.
  view.insertText(QStringLiteral("x"), Range(view.string().size(), 0));
  testwait::turn();
  EXPECT_EQ(clicks, QStringList{"id-1"});
  // An item of the stale menu does nothing at all.
  const size_t asked = navigations.size();
  item(menu, "Open Link in New Tab")->trigger();
  EXPECT_EQ(navigations.size(), asked);

  // Accepted by the host: nothing more.
  hostNavigates(true);
  QMenu fresh;
  // The text has changed since the first menu was built, so only a newly filled menu has items
  // that still work.
  coordinator.addLinkMenuItems(&fresh, 3, &view);
  item(fresh, "Open Link in New Tab")->trigger();
  testwait::turn();
  EXPECT_EQ(navigations.back(), std::make_pair(LinksTestRef::wiki("id-1"), LinksTestTarget::newTab));
  EXPECT_EQ(clicks, QStringList{"id-1"});

  // Other senders are ignored.
  QAction plain(QStringLiteral("Open Link"));
  // The title alone is not enough: this action was not made by addLinkMenuItems and leads to no
  // navigation.
  coordinator.didChooseLinkNavigation(&plain);
  coordinator.didChooseLinkNavigation(nullptr);
  EXPECT_EQ(navigations.size(), asked + 1);
}

// Web and mail addresses open at once; any other scheme asks first, naming
// the target, and opens only when the user chooses "Open".
TEST_F(LinksTest, DeclinedMarkdownLinksOpenWebAddressesAtOnceAndOthersAfterConfirming) {
  test::LinkOpenRecorder opened;
  nv::testing::ScriptedDialogsScope dialogs;
  const QStringList schemes{"http", "https", "mailto", "file", "tel", "norvel-test"};
  // Each scheme in the table is routed to the recorder, so the test opens nothing on the real
  // desktop.
  for (const QString& scheme : schemes) QDesktopServices::setUrlHandler(scheme, &opened, "open");
  struct Case {
    QString destination;
    std::optional<QString> opens;
    // The alert's button chosen; none: no alert is asked.
    std::optional<QString> answer;
  };
  // A destination without a scheme gets https in front. So does the one with a host and port,
  // although the part before its colon could be read as a scheme.
  const std::vector<Case> cases{
      {"notes/a.md", "https://notes/a.md", {}},
      {"https://example.org/x", "https://example.org/x", {}},
      {"mailto:ann@example.org", "mailto:ann@example.org", {}},
      {"localhost:8080/a", "https://localhost:8080/a", {}},
      {"file:///etc/hostname", "file:///etc/hostname", "Open"},
      {"tel:+441234", "tel:+441234", "Open"},
      {"norvel-test:run", std::nullopt, "Cancel"},
  };
  // The host declines, which is what makes the coordinator open the destination itself.
  hostNavigates(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination.toStdString());
    show(QStringLiteral("[docs](%1)").arg(c.destination));
    // Recorder and dialogs are shared by all cases, so leftovers of the previous one must go
    // before the counts below mean anything.
    opened.urls.clear();
    dialogs->sheets.clear();
    QMenu menu;
    coordinator.addLinkMenuItems(&menu, 2, &view);
    ASSERT_NE(item(menu, "Open Link"), nullptr);
    item(menu, "Open Link")->trigger();
    if (c.answer) {
      // Stops here if no alert was asked, since the lines below read the first entry.
      ASSERT_EQ(dialogs->sheets.size(), 1u);
      const platform::AlertSpec& alert = dialogs->sheets.front().first;
      EXPECT_TRUE(alert.messageText.contains(c.destination)) << alert.messageText.toStdString();
      EXPECT_EQ(dialogs->sheetWindows.back(), view.window());
      // Nothing opens while the alert is up.
      EXPECT_TRUE(opened.urls.isEmpty());
      // Answers the alert by calling its completion with the button's position, looked up by title
      // so that the case does not depend on the order of the buttons.
      dialogs->sheets.front().second(int(platform::alertButtons(alert).indexOf(*c.answer)));
    } else {
      EXPECT_TRUE(dialogs->sheets.empty());
    }
    // No turn of the event loop comes before this check: web and mail addresses open within the
    // trigger, the others within the alert's answer.
    EXPECT_EQ(opened.urls, c.opens ? QList<QUrl>{QUrl(*c.opens)} : QList<QUrl>{});
  }
  // The URL the text carries wins over the destination.
  show(QStringLiteral("[docs](notes/a.md)"));
  // Marks "docs", characters 1 to 4, with a URL that differs from what the destination would give,
  // so the result tells which of the two was used.
  view.textStorage().addAttribute(AttrKey::link, QVariant::fromValue(QUrl("https://example.org/doc")), Range(1, 4));
  opened.urls.clear();
  QMenu menu;
  coordinator.addLinkMenuItems(&menu, 2, &view);
  item(menu, "Open Link")->trigger();
  EXPECT_EQ(opened.urls, QList<QUrl>{QUrl("https://example.org/doc")});
  // The recorder is local to this test, so the handlers must not stay registered beyond it.
  for (const QString& scheme : schemes) QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(LinksTest, InlineCommandsAreAlwaysHandled) {
  show(QStringLiteral("run the task now"));
  // "task" covers 8 to 11, so the clicks at 9 fall inside both attributes.
  view.textStorage().addAttribute(attr::markdownInlineCommand(), QStringLiteral("plugin.task"), Range(8, 4));
  view.textStorage().addAttribute(AttrKey::link, QStringLiteral("plugin.task"), Range(8, 4));
  // No host callback is set yet. The click still counts as handled, but not as navigated.
  EXPECT_TRUE(coordinator.clickedOnLink(&view, QStringLiteral("plugin.task"), 9));
  EXPECT_TRUE(view.linkClickDidFire);
  EXPECT_FALSE(view.linkClickDidNavigate);
  hostNavigates(true);
  EXPECT_TRUE(coordinator.clickedOnLink(&view, QStringLiteral("plugin.task"), 9));
  EXPECT_TRUE(view.linkClickDidNavigate);
  EXPECT_EQ(navigations.back(),
            std::make_pair(LinksTestRef::inlineCommand("plugin.task"), LinksTestTarget::currentTab));
  // The value is the same as before, but 99 lies past the end of the text, so the click is not
  // handled.
  EXPECT_FALSE(coordinator.clickedOnLink(&view, QStringLiteral("plugin.task"), 99));
}

TEST_F(LinksTest, EdgeClicksPlaceTheCaretOnlyInEditableLongLinks) {
  // Without a mouse event every click on an edge character counts as an edge.
  // Without a delegate no restyle takes the marked link runs off.
  view.setDelegate(nullptr);
  const QString text = QStringLiteral("see [docs](notes/a.md) and [x](y) end");
  // The caret starts at the end of the text, away from both links, so a click that places it is
  // visible.
  show(text, Range(text.size(), 0));
  view.textStorage().addAttribute(AttrKey::link, QVariant::fromValue(QUrl("https://notes/a.md")), Range(5, 4));
  view.textStorage().addAttribute(AttrKey::link, QVariant::fromValue(QUrl("https://y")), Range(28, 1));
  hostNavigates(true);
  // 5 is the first character of "docs"; the caret goes to 4, in front of the opening bracket.
  EXPECT_TRUE(coordinator.clickedOnLink(&view, QUrl("https://notes/a.md"), 5));
  EXPECT_EQ(view.selectedRange(), Range(4, 0));
  // 8 is the last character of "docs"; the caret goes to 22, behind the closing parenthesis, not
  // merely behind the title.
  EXPECT_TRUE(coordinator.clickedOnLink(&view, QUrl("https://notes/a.md"), 8));
  EXPECT_EQ(view.selectedRange(), Range(22, 0));
  EXPECT_TRUE(navigations.empty());
  // The middle, a one-character link and a read-only view follow the link.
  EXPECT_TRUE(coordinator.clickedOnLink(&view, QUrl("https://notes/a.md"), 6));
  // The "x" is first and last character at once. Treating it as an edge would leave no place from
  // which to follow the link.
  EXPECT_TRUE(coordinator.clickedOnLink(&view, QUrl("https://y"), 28));
  view.setEditable(false);
  EXPECT_TRUE(coordinator.clickedOnLink(&view, QUrl("https://notes/a.md"), 5));
  // The references carry the destinations as written in the text, such as "y", and not the URLs
  // set as attributes above.
  const std::vector<std::pair<LinksTestRef, LinksTestTarget>> expected{
      {LinksTestRef::markdown("notes/a.md"), LinksTestTarget::currentTab},
      {LinksTestRef::markdown("y"), LinksTestTarget::currentTab},
      {LinksTestRef::markdown("notes/a.md"), LinksTestTarget::currentTab}};
  EXPECT_EQ(navigations, expected);
}

TEST_F(LinksTest, DeclinedClicksReachTheHostOnTheNextTurnUnlessTheDocumentChanged) {
  show(QStringLiteral("[[Old]] text"));
  view.textStorage().addAttribute(attr::wikiLinkID(), QStringLiteral("id-1|w=20"), Range(2, 3));
  view.textStorage().addAttribute(AttrKey::link, QStringLiteral("Old"), Range(2, 3));
  view.setEditable(false);
  hostNavigates(false);
  // The stored identifier, whole; by name, the link's value.
  EXPECT_TRUE(coordinator.clickedOnLink(&view, QStringLiteral("Old"), 3));
  // Set although the host declined and the fallback has not reached it yet.
  EXPECT_TRUE(view.linkClickDidNavigate);
  EXPECT_TRUE(clicks.isEmpty());
  testwait::turn();
  EXPECT_EQ(clicks, QStringList{"id-1|w=20"});
  // The identifier is still on the text, but with a resolver by name the next click reports "Old".
  useResolver(true);
  EXPECT_TRUE(coordinator.clickedOnLink(&view, QStringLiteral("Old"), 3));
  testwait::turn();
  EXPECT_EQ(clicks, (QStringList{"id-1|w=20", "Old"}));

  // Another document before the next turn drops the click.
  EXPECT_TRUE(coordinator.clickedOnLink(&view, QStringLiteral("Old"), 3));
  // The text itself stays the same; a new document identifier alone makes the pending click
  // obsolete.
  coordinator.setDocumentId(QStringLiteral("other"));
  testwait::turn();
  EXPECT_EQ(clicks.size(), 2);

  // A URL value without an identifier is left to the view.
  show(QStringLiteral("[a](https://example.org)"));
  EXPECT_FALSE(coordinator.clickedOnLink(&view, QUrl("https://example.org"), 1));
  EXPECT_TRUE(view.linkClickDidNavigate);
}

TEST_F(LinksTest, NameRefreshNeedsACaretOutsideAndAPlainName) {
  auto resolver = useResolver(false);
  // "[[Old]]": the name is 2..5.
  const QString text = QStringLiteral("[[Old]] after");
  // Restores text, identifier and caret on each call, so no name depends on the one before. The
  // result pairs the caret with a flag that is true in the cases below where the text stays and
  // false where the name is replaced.
  const auto refresh = [&](const QString& name, qsizetype caret) {
    show(text);
    view.textStorage().addAttribute(attr::wikiLinkID(), QStringLiteral("id-1"), Range(2, 3));
    resolver->names[QStringLiteral("id-1")] = name;
    // Parsed after the text is shown, so the token's positions fit it. The local pointer keeps the
    // document alive while its token is in use.
    const std::shared_ptr<const NativeTextViewCoordinator::ParsedDocument> parsed = coordinator.parseDocument(text);
    return coordinator.refreshLinkName(parsed->wikiLinkTokens.at(0), caret, view);
  };
  // Brackets, a pipe or a line break in the name would disturb the link's own syntax. An empty
  // name and the name already shown are turned down too.
  for (const QString& refused : {"Ne]w", "Ne[w", "Ne|w", "Ne\nw", "Ne\rw", "", "Old"}) {
    SCOPED_TRACE(refused.toStdString());
    EXPECT_EQ(refresh(refused, 10), std::make_pair(qsizetype(10), true));
    EXPECT_EQ(view.string(), text);
  }
  EXPECT_EQ(refresh("New name", 3), std::make_pair(qsizetype(3), true));  // caret inside
  EXPECT_EQ(view.string(), text);

  // Accepted: one named undo step, the identifier kept, the caret after it moved.
  EXPECT_EQ(refresh("New name", 10), std::make_pair(qsizetype(15), false));
  // "New name" is five characters longer than "Old", which takes the caret from 10 to 15.
  EXPECT_EQ(view.string(), QStringLiteral("[[New name]] after"));
  // The new name covers 2 to 9, so its last character is checked: the identifier spans the longer
  // name, not just the old three characters.
  EXPECT_EQ(view.textStorage().attribute(attr::wikiLinkID(), 9).toString(), QStringLiteral("id-1"));
  ASSERT_NE(view.undoManager(), nullptr);
  EXPECT_EQ(view.undoManager()->undoActionName(), QStringLiteral("Update Link Name"));
  EXPECT_FALSE(coordinator.isProgrammaticEdit);
}

}  // namespace
}  // namespace nv

#include "LinksTest.moc"
