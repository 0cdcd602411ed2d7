// SPDX-License-Identifier: GPL-3.0-or-later
// Links followed from the editor pane: wiki links by name and by heading,
// relative Markdown links, inline commands and web addresses; the target in
// this window, a new tab or a new window; the reveal that waits for the
// target's editor; and the alert for a document that is not there.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "App/editorwindow/PendingRevealDelivery.h"
#include "App/look/ExportLook.h"
#include "App/look/ExportPage.h"
#include "Editor/plugins/PluginContributions.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/commands/MarkdownLinkReference.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/Localization.h"
#include "Platform/text/AttrKey.h"
#include "tests/App/editorwindow/LinkNavigationFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace nv {
namespace linknavigation {

// Receives the addresses the desktop would open.
class OpenedAddresses : public QObject {
  Q_OBJECT

 public:
  Q_INVOKABLE void open(const QUrl& url) { urls.append(url); }
  QList<QUrl> urls;
};

}  // namespace linknavigation

namespace {

using nv::testing::LinkTestWindow;
using Link = MarkdownLinkReference;
using Target = MarkdownLinkOpenTarget;

class PaneLinkTest : public nv::testing::LinkNavigationTest {};

// Index.md links to a heading of Plan.md: the controller is asked to open
// Plan.md displayed, its window's editor registers, and once it shows the
// text the heading is in view with the caret at it.
TEST_F(PaneLinkTest, WikiLinkToAHeadingOfAnotherNoteOpensAndRevealsIt) {
  const QString plan = file(QStringLiteral("notes/Plan.md"), planText());
  LinkTestWindow& source = documentWindow(file(QStringLiteral("notes/Index.md"), "See [[Plan#Goals]].\n"));
  const int generation = source.side->navigationGeneration;

  EXPECT_TRUE(click(source, Link::wiki(QStringLiteral("Plan#Goals"))));
  EXPECT_EQ(controller.requests, (QList<std::pair<QString, bool>>{{plan, true}}));
  EXPECT_EQ(source.side->navigationGeneration, generation + 1);
  ASSERT_TRUE(testwait::until([&] { return madeFor == QStringList{plan}; }));
  LinkTestWindow& target = *windows.back();
  ASSERT_TRUE(testwait::until([&] { return target.pane->revealTask() && target.pane->revealTask()->delivered(); }));
  EXPECT_TRUE(showsHeading(target, QStringLiteral("Goals")));
  EXPECT_GT(target.pane->scrollView()->clipOrigin().y(), 0);
  EXPECT_LE(target.pane->revealTask()->retries(), PendingRevealDelivery::maximumRetries);
  EXPECT_EQ(StandaloneEditors::receipt(*target.window), nullptr);
  EXPECT_FALSE(target.side->reveals().isPending(plan));
  EXPECT_TRUE(alerts.empty());
}

// A second link followed before the controller answers abandons the first
// request: only the second document gets a window, and nothing is revealed.
TEST_F(PaneLinkTest, ANewerLinkAbandonsTheRequestStillOpening) {
  const QString plan = file(QStringLiteral("Plan.md"), planText());
  const QString other = file(QStringLiteral("Other.md"), "# Other\n");
  LinkTestWindow& source = documentWindow(file(QStringLiteral("Index.md"), "[[Plan#Goals]] [[Other]]\n"));

  EXPECT_TRUE(click(source, Link::wiki(QStringLiteral("Plan#Goals"))));
  EXPECT_TRUE(click(source, Link::markdown(QStringLiteral("Other.md")), Target::newTab));
  EXPECT_EQ(controller.requests, (QList<std::pair<QString, bool>>{{plan, true}, {other, false}}));
  ASSERT_TRUE(testwait::until([&] { return madeFor == QStringList{other}; }));
  testwait::run(100);
  EXPECT_EQ(madeFor, QStringList{other});
  EXPECT_EQ(windows.back()->side->reveals().generation(), 1) << "registered without a reveal: cleared once";
  EXPECT_EQ(windows.back()->window->tabGroup(), source.window->tabGroup());
  EXPECT_TRUE(alerts.empty());
}

// "#Goals" alone: revealed at once in an untitled document; in a saved one
// it becomes a reveal for the document itself, delivered on a later turn.
TEST_F(PaneLinkTest, HeadingOnlyWikiLinkRevealsInTheDocumentItself) {
  LinkTestWindow& untitled = documentWindow(std::nullopt, QString::fromUtf8(planText()));
  EXPECT_TRUE(click(untitled, Link::wiki(QStringLiteral("#Goals"))));
  EXPECT_TRUE(showsHeading(untitled, QStringLiteral("Goals")));
  EXPECT_EQ(untitled.pane->revealTask(), nullptr);

  const QString plan = file(QStringLiteral("Plan.md"), planText());
  LinkTestWindow& saved = documentWindow(plan);
  EXPECT_TRUE(click(saved, Link::wiki(QStringLiteral("#Goals"))));
  EXPECT_EQ(saved.side->reveals().pending(plan), EditorReveal::heading(QStringLiteral("Goals")));
  ASSERT_NE(saved.pane->revealTask(), nullptr);
  EXPECT_FALSE(showsHeading(saved, QStringLiteral("Goals"))) << "not before the task's first turn";
  ASSERT_TRUE(testwait::until([&] { return saved.pane->revealTask()->delivered(); }));
  EXPECT_TRUE(showsHeading(saved, QStringLiteral("Goals")));
  EXPECT_EQ(saved.pane->revealTask()->retries(), 0);
  EXPECT_TRUE(controller.requests.isEmpty());

  // The same through a Markdown heading link, and a relative link naming
  // this very document.
  saved.coordinator().textView()->setSelectedRange(platform::Range(0, 0));
  EXPECT_TRUE(click(saved, Link::markdown(QStringLiteral("#Intro"))));
  ASSERT_TRUE(testwait::until([&] { return saved.pane->revealTask()->delivered(); }));
  EXPECT_TRUE(showsHeading(saved, QStringLiteral("Intro")));
  EXPECT_TRUE(click(saved, Link::markdown(QStringLiteral("./Plan.md#Goals"))));
  ASSERT_TRUE(testwait::until([&] { return saved.pane->revealTask()->delivered(); }));
  EXPECT_TRUE(showsHeading(saved, QStringLiteral("Goals")));
  EXPECT_TRUE(controller.requests.isEmpty());
}

// Relative Markdown links resolve against the document; the target opens in
// the window's own editor (displayed), a new tab or a new window.
TEST_F(PaneLinkTest, RelativeMarkdownLinksOpenAsTheTargetAsks) {
  const QString plan = file(QStringLiteral("docs/sub/Plan.md"), planText());
  LinkTestWindow& source = documentWindow(file(QStringLiteral("docs/Index.md"), "x\n"));
  EXPECT_TRUE(click(source, Link::markdown(QStringLiteral("sub/Plan.md#Goals")), Target::newWindow));
  ASSERT_TRUE(testwait::until([&] { return madeFor.size() == 1; }));
  LinkTestWindow& opened = *windows.back();
  EXPECT_EQ(opened.window->tabGroup(), nullptr);
  ASSERT_TRUE(testwait::until([&] { return opened.pane->revealTask() && opened.pane->revealTask()->delivered(); }));
  EXPECT_TRUE(showsHeading(opened, QStringLiteral("Goals")));

  // A percent-encoded name, in a new tab.
  const QString spaced = file(QStringLiteral("docs/My Notes.md"), "# My\n");
  EXPECT_TRUE(click(source, Link::markdown(QStringLiteral("My%20Notes.md")), Target::newTab));
  ASSERT_TRUE(testwait::until([&] { return madeFor.size() == 2; }));
  EXPECT_EQ(madeFor.last(), spaced);
  EXPECT_EQ(windows.back()->window->tabGroup(), source.window->tabGroup());
  EXPECT_NE(source.window->tabGroup(), nullptr);
  EXPECT_EQ(controller.requests, (QList<std::pair<QString, bool>>{{plan, false}, {spaced, false}}));
}

// A destination in angle brackets may hold spaces and parentheses: it is
// drawn as a link, followed to the same file as its percent-encoded form,
// and exported with that form as its address, escaped once.
TEST_F(PaneLinkTest, AngleBracketLinksAreFollowedAndExportedLikeTheirEncodedForm) {
  const struct {
    const char* link;
    const char* target;
    const char* href;
  } cases[] = {
      {"[a](<My Other Note.md>)", "My Other Note.md", "My%20Other%20Note.md"},
      {"[b](My%20Other%20Note.md)", "My Other Note.md", "My%20Other%20Note.md"},
      {"[c](<my (draft).md>)", "my (draft).md", "my%20(draft).md"},
      {"[d](<my (draft.md>)", "my (draft.md", "my%20(draft.md"},
      {"[e](<R&D plan.md#Intro Part>)", "R&D plan.md", "R&amp;D%20plan.md#Intro%20Part"},
      {"[f](<My%20Other Note.md>)", "My Other Note.md", "My%20Other%20Note.md"},
  };
  QString markdown;
  for (const auto& c : cases) {
    file(QStringLiteral("docs/") + QString::fromUtf8(c.target), "# Intro Part\n");
    markdown += QString::fromUtf8(c.link) + QStringLiteral("\n\n");
  }
  LinkTestWindow& source = documentWindow(file(QStringLiteral("docs/Index.md"), markdown.toUtf8()));
  NativeTextView& view = *source.coordinator().textView();
  view.setSelectedRange(platform::Range(view.string().size(), 0));
  const QString page =
      ExportPage::html(markdown, QStringLiteral("T"), std::nullopt, ExportLook::make(false, {}), false, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const qsizetype at = view.string().indexOf(QString::fromUtf8(c.link)) + 1;
    const QVariant value = view.textStorage().attribute(platform::AttrKey::link, at);
    ASSERT_TRUE(value.isValid()) << "drawn as a link";
    const qsizetype opened = controller.requests.size();
    view.clickedOnLink(value, at);
    ASSERT_TRUE(testwait::until([&] { return controller.requests.size() == opened + 1; }));
    EXPECT_EQ(QFileInfo(controller.requests.last().first).fileName(),
              QFileInfo(QString::fromUtf8(c.target)).fileName());
    const QString anchor = QStringLiteral("<a href=\"%1\">%2</a>").arg(QString::fromUtf8(c.href), QChar(c.link[1]));
    EXPECT_TRUE(page.contains(anchor)) << anchor.toStdString();
  }
  EXPECT_TRUE(alerts.empty());
}

// A document window without a window of its own (not yet placed) hands the
// reveal to its side and the file to its open action.
TEST_F(PaneLinkTest, WithoutAWindowTheOpenActionTakesTheDocument) {
  const QString plan = file(QStringLiteral("Plan.md"), planText());
  LinkTestWindow& source = documentWindow(file(QStringLiteral("Index.md"), "x\n"));
  source.side->window = nullptr;
  EXPECT_TRUE(click(source, Link::wiki(QStringLiteral("Plan#Goals"))));
  EXPECT_EQ(source.openedLinked, QStringList{plan});
  EXPECT_EQ(source.side->reveals().pending(plan), EditorReveal::heading(QStringLiteral("Goals")));
  EXPECT_TRUE(controller.requests.isEmpty());
}

// Missing targets end in the alert: a Markdown link to no file, a wiki link
// to no note, a note deleted after the index listed it (which also lists
// again), and a failed open.
TEST_F(PaneLinkTest, UnavailableDocumentsShowTheAlert) {
  const QString gone = file(QStringLiteral("Gone.md"), "# Gone\n");
  const QString failing = file(QStringLiteral("Failing.md"), "# F\n");
  LinkTestWindow& source = documentWindow(file(QStringLiteral("Index.md"), "x\n"));
  controller.failing << failing;
  const EditorAlert unavailable{QStringLiteral("The Operation Couldn’t Be Completed"),
                                QStringLiteral("The linked document is unavailable."), QStringLiteral("OK")};

  struct Case {
    const char* name;
    Link link;
    bool refreshes;
    std::function<void()> before;
  };
  const Case cases[] = {
      {"missing file", Link::markdown(QStringLiteral("nothing.md")), false, {}},
      {"unknown note", Link::wiki(QStringLiteral("Nobody")), true, {}},
      // Deleted while the index still lists it (the folder's watcher has
      // had no turn to tell it).
      {"deleted note", Link::wiki(QStringLiteral("Gone#Gone")), true, [&] { ASSERT_TRUE(QFile::remove(gone)); }},
      {"failed open", Link::wiki(QStringLiteral("Failing")), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    alerts.clear();
    testwait::until([&] { return !source.index.isRefreshing(); });
    const int listings = source.index.generation();
    if (c.before) c.before();
    EXPECT_TRUE(click(source, c.link));
    ASSERT_TRUE(testwait::until([&] { return !alerts.empty(); }));
    EXPECT_EQ(alerts.front()->alert, unavailable);
    EXPECT_EQ(alerts.front()->window, source.pane->window());
    EXPECT_TRUE(source.pane->linkedDocumentUnavailable());
    // Asked again while it shows: no second alert.
    EXPECT_TRUE(click(source, c.link));
    testwait::run(20);
    EXPECT_EQ(alerts.size(), 1u);
    if (c.refreshes) {
      EXPECT_TRUE(testwait::until([&] { return source.index.generation() > listings; }));
    }
    alerts.front()->closed();
    EXPECT_FALSE(source.pane->linkedDocumentUnavailable());
    EXPECT_FALSE(alerts.front()->dismissed);
  }
  EXPECT_TRUE(madeFor.isEmpty());
  EXPECT_TRUE(testwait::until([&] { return source.index.files().size() == 2; })) << "Gone.md is no longer listed";

  // In the chosen language.
  ASSERT_TRUE(platform::Localization::setLanguage(QStringLiteral("ja")));
  alerts.clear();
  EXPECT_TRUE(click(source, Link::markdown(QStringLiteral("nothing.md"))));
  platform::Localization::setLanguage(QStringLiteral("en"));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts.front()->alert.message, QStringLiteral("リンク先の書類は利用できません。"));
}

// The default presenter: one window-modal message box with the title, the
// text and an OK button in the reject role; Escape closes it and clears the
// flag; clearing the flag takes it down.
TEST_F(PaneLinkTest, TheAlertIsAWindowModalMessageBox) {
  EditorAlert::presenter() = EditorAlert::messageBox();
  LinkTestWindow& source = documentWindow(file(QStringLiteral("Index.md"), "x\n"));
  const auto boxes = [&] { return source.pane->window()->findChildren<QMessageBox*>(); };

  EXPECT_TRUE(click(source, Link::markdown(QStringLiteral("nothing.md"))));
  EXPECT_TRUE(click(source, Link::markdown(QStringLiteral("nothing.md"))));
  ASSERT_EQ(boxes().size(), 1);
  QMessageBox* box = boxes().front();
  EXPECT_EQ(box->windowTitle(), QStringLiteral("The Operation Couldn’t Be Completed"));
  EXPECT_EQ(box->text(), QStringLiteral("The linked document is unavailable."));
  EXPECT_EQ(box->windowModality(), Qt::WindowModal);
  ASSERT_EQ(box->buttons().size(), 1);
  EXPECT_EQ(box->buttons().front()->text(), QStringLiteral("OK"));
  EXPECT_EQ(box->buttonRole(box->buttons().front()), QMessageBox::RejectRole);
  ASSERT_TRUE(testwait::until([&] { return box->isVisible(); }));
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_FALSE(source.pane->linkedDocumentUnavailable());
  ASSERT_TRUE(testwait::until([&] { return boxes().isEmpty(); }));

  source.pane->setLinkedDocumentUnavailable(true);
  ASSERT_EQ(boxes().size(), 1);
  source.pane->setLinkedDocumentUnavailable(false);
  EXPECT_TRUE(testwait::until([&] { return boxes().isEmpty(); }));
  EXPECT_FALSE(source.pane->linkedDocumentUnavailable());
}

// Inline commands run an enabled plugin that declares an inline command
// style, once, with the side's proxy and the document text.
TEST_F(PaneLinkTest, InlineCommandsRunOnlyAPluginThatDeclaresThem) {
  const auto plugin = [](const QString& id, bool enabled, std::optional<PluginContributions::Inline::Style> style) {
    PluginManifest::Declaration declaration;
    declaration.id = id;
    declaration.version = QStringLiteral("1.0.0");
    declaration.name = id;
    if (style) {
      declaration.api = 4;
      declaration.ui = PluginForm::make({});
      declaration.permissions = std::vector{PluginManifest::Permission::editor};
      declaration.contributions =
          PluginContributions::make(std::nullopt, std::nullopt, std::nullopt,
                                    std::vector{PluginContributions::Inline::make(QStringLiteral("task"), *style)});
    }
    InstalledPlugin installed{PluginManifest::make(declaration)};
    installed.enabled = enabled;
    return installed;
  };
  using Style = PluginContributions::Inline::Style;
  PluginController::shared().setInstalled(
      {plugin("app.example.off", false, Style::command), plugin("app.example.plain", true, std::nullopt),
       plugin("app.example.badge", true, Style::badge), plugin("app.example.run", true, Style::command)});
  std::vector<PluginController::RunRequest> runs;
  PluginController::shared().setRunHook([&](const PluginController::RunRequest& run) { runs.push_back(run); });
  LinkTestWindow& source = documentWindow(file(QStringLiteral("Index.md"), "run it\n"));

  for (const char* id : {"app.example.off", "app.example.plain", "app.example.badge", "app.example.absent"}) {
    EXPECT_TRUE(click(source, Link::inlineCommand(QString::fromLatin1(id)))) << id;
    EXPECT_FALSE(source.pane->canFollowLink(Link::inlineCommand(QString::fromLatin1(id))));
  }
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(click(source, Link::inlineCommand(QStringLiteral("app.example.run"))));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].plugin.manifest.id(), QStringLiteral("app.example.run"));
  EXPECT_EQ(runs[0].proxy, &source.side->proxy());
  EXPECT_EQ(runs[0].source(), QStringLiteral("run it\n"));
  EXPECT_FALSE(source.pane->canFollowLink(Link::inlineCommand(QStringLiteral("app.example.run"))));
}

// What the pane answers the editor's question with, and what it leaves to
// the editor: web addresses and files that are not documents.
TEST_F(PaneLinkTest, WhichLinksThePaneFollows) {
  file(QStringLiteral("Plan.md"), "# P\n");
  file(QStringLiteral("picture.png"), "png");
  LinkTestWindow& source = documentWindow(file(QStringLiteral("Index.md"), "x\n"));
  const struct {
    Link link;
    bool follows;
  } cases[] = {
      {Link::markdown(QStringLiteral("Plan.md")), true},
      {Link::markdown(QStringLiteral("nothing.md")), true},
      {Link::markdown(QStringLiteral("#Intro")), true},
      {Link::markdown(QStringLiteral("https://example.org/x")), false},
      {Link::markdown(QStringLiteral("mailto:ann@example.org")), false},
      {Link::markdown(QStringLiteral("picture.png")), false},
      {Link::wiki(QStringLiteral("Plan")), true},
      {Link::wiki(QStringLiteral("Nobody")), true},
      {Link::wiki(QStringLiteral("#Heading")), true},
      {Link::wiki(QStringLiteral("|Shown")), false},
      {Link::wiki(QString()), false},
      {Link::inlineCommand(QStringLiteral("app.example.run")), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(source.pane->canFollowLink(c.link), c.follows) << c.link.value.toStdString();
    EXPECT_EQ(source.coordinator().onCanNavigateLink(c.link), c.follows) << c.link.value.toStdString();
  }
  // "[[]]" is handled and does nothing.
  EXPECT_TRUE(click(source, Link::wiki(QString())));
  // External links are the editor's; it opens only web and mail addresses.
  EXPECT_FALSE(click(source, Link::markdown(QStringLiteral("https://example.org/x"))));
  EXPECT_FALSE(click(source, Link::markdown(QStringLiteral("picture.png"))));
  testwait::run(20);
  EXPECT_TRUE(controller.requests.isEmpty());
  EXPECT_TRUE(alerts.empty());
  EXPECT_TRUE(source.openedLinked.isEmpty());
}

// A link clicked in the editor that the pane leaves alone goes to the
// desktop's handler: a web address at once, a local file that is not a
// document once the user confirms the alert on the editor's window.
TEST_F(PaneLinkTest, TheEditorOpensLinksThePaneLeavesToItAndAsksForOtherSchemes) {
  linknavigation::OpenedAddresses opened;
  nv::testing::ScriptedDialogsScope dialogs;
  const QStringList schemes{"http", "https", "mailto", "file"};
  for (const QString& scheme : schemes) QDesktopServices::setUrlHandler(scheme, &opened, "open");
  LinkTestWindow& source =
      documentWindow(file(QStringLiteral("Index.md"), "[web](https://example.org/x) [pic](file:///etc/hostname)\n"));
  NativeTextView& view = *source.coordinator().textView();
  // The caret out of the links, so that they are shown as links.
  view.setSelectedRange(platform::Range(view.string().size(), 0));
  ASSERT_TRUE(testwait::until([&] { return view.textStorage().attribute(platform::AttrKey::link, 2).isValid(); }));
  const auto clickInside = [&](const QString& text) {
    const qsizetype at = view.string().indexOf(text) + 1;
    view.clickedOnLink(view.textStorage().attribute(platform::AttrKey::link, at), at);
  };
  clickInside(QStringLiteral("web"));
  clickInside(QStringLiteral("pic"));
  testwait::run(20);
  EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/x"))});
  ASSERT_EQ(dialogs->sheets.size(), 1u);
  EXPECT_TRUE(dialogs->sheets.front().first.messageText.contains(QStringLiteral("file:///etc/hostname")));
  EXPECT_EQ(dialogs->sheetWindows.front(), view.window());
  dialogs->sheets.front().second(1);  // "Open"
  for (const QString& scheme : schemes) QDesktopServices::unsetUrlHandler(scheme);
  EXPECT_EQ(opened.urls,
            (QList<QUrl>{QUrl(QStringLiteral("https://example.org/x")), QUrl(QStringLiteral("file:///etc/hostname"))}));
  EXPECT_TRUE(controller.requests.isEmpty());
  EXPECT_TRUE(alerts.empty());
}

// With editing refused every link is handled and nothing happens; the
// navigation action installed before refuses too, and reinstalling it
// removes it.
TEST_F(PaneLinkTest, RefusedEditingFollowsNothing) {
  const QString plan = file(QStringLiteral("Plan.md"), planText());
  LinkTestWindow& source = documentWindow(file(QStringLiteral("Index.md"), "x\n"));
  std::vector<PluginController::RunRequest> runs;
  PluginController::shared().setRunHook([&](const PluginController::RunRequest& run) { runs.push_back(run); });
  source.editable = false;
  for (const Link& link :
       {Link::wiki(QStringLiteral("Plan#Goals")), Link::wiki(QStringLiteral("Nobody")),
        Link::markdown(QStringLiteral("nothing.md")), Link::markdown(QStringLiteral("https://example.org")),
        Link::inlineCommand(QStringLiteral("app.example.run"))}) {
    EXPECT_TRUE(source.pane->followLink(link, Target::currentTab)) << link.value.toStdString();
    EXPECT_FALSE(source.coordinator().onCanNavigateLink(link)) << link.value.toStdString();
  }
  source.side->navigate(plan, EditorReveal::heading(QStringLiteral("Goals")), Target::newTab);
  source.pane->installNavigation();
  EXPECT_FALSE(source.side->navigate);
  testwait::run(20);
  EXPECT_TRUE(controller.requests.isEmpty());
  EXPECT_TRUE(alerts.empty());
  EXPECT_TRUE(runs.empty());
  EXPECT_FALSE(source.side->reveals().isPending(plan));
}

// With a workspace side and its navigation, documents go to the workspace
// with the reveal and target; a new window for the document shown goes to
// the document controller instead of revealing in place.
TEST_F(PaneLinkTest, WorkspaceNavigationTakesDocuments) {
  const QString index = file(QStringLiteral("Index.md"), planText());
  const QString plan = file(QStringLiteral("Plan.md"), planText());
  const QString text = file(QStringLiteral("notes.txt"), "plain\n");
  LinkTestWindow& w = documentWindow(index);
  struct Navigation {
    QString url;
    std::optional<EditorReveal> reveal;
    Target target;
  };
  std::vector<Navigation> navigations;
  MarkdownEditorPane::Inputs in = w.pane->inputs();
  in.side = w.side.get();
  in.navigate = [&](const QString& url, const std::optional<EditorReveal>& reveal, Target target) {
    navigations.push_back({url, reveal, target});
  };
  w.pane->setInputs(in);
  w.pane->installNavigation();

  EXPECT_TRUE(click(w, Link::wiki(QStringLiteral("Plan#Goals")), Target::newTab));
  ASSERT_EQ(navigations.size(), 1u);
  EXPECT_EQ(navigations[0].url, plan);
  EXPECT_EQ(navigations[0].reveal, EditorReveal::heading(QStringLiteral("Goals")));
  EXPECT_EQ(navigations[0].target, Target::newTab);
  EXPECT_TRUE(click(w, Link::wiki(QStringLiteral("#Goals"))));
  ASSERT_EQ(navigations.size(), 2u);
  EXPECT_EQ(navigations[1].url, index);
  EXPECT_FALSE(w.side->reveals().isPending(index)) << "the workspace reveals it";

  // A text file is no workspace document: it opens in a window of its own.
  EXPECT_TRUE(click(w, Link::markdown(QStringLiteral("notes.txt"))));
  EXPECT_EQ(navigations.size(), 2u);
  EXPECT_EQ(controller.requests.last(), std::make_pair(text, true));

  // Without the workspace's action: the document shown, asked for in a new
  // window, goes to the controller, which shows its window again.
  in.side = nullptr;
  in.navigate = std::nullopt;
  w.pane->setInputs(in);
  w.pane->installNavigation();
  controller.hold(index, w.window);
  EXPECT_TRUE(click(w, Link::wiki(QStringLiteral("#Goals")), Target::newWindow));
  EXPECT_EQ(controller.requests.last(), std::make_pair(index, false));
  EXPECT_FALSE(w.side->reveals().isPending(index));
  ASSERT_TRUE(testwait::until([&] { return w.pane->revealTask() && w.pane->revealTask()->delivered(); }));
  EXPECT_TRUE(showsHeading(w, QStringLiteral("Goals")));
  EXPECT_EQ(StandaloneEditors::receipt(*w.window), nullptr);
}

// The target the navigation is given must be the document it names: a link
// leading elsewhere, a folder with a document's name, a missing file.
TEST_F(PaneLinkTest, ATargetThatIsNotTheDocumentItNamesIsUnavailable) {
  const QString plan = file(QStringLiteral("Plan.md"), planText());
  const QString linked = link(QStringLiteral("Linked.md"), plan);
  const QString folderNamed = folder(QStringLiteral("Folder.md"));
  LinkTestWindow& w = documentWindow(file(QStringLiteral("Index.md"), "x\n"));
  for (const QString& url : {linked, folderNamed, QDir(folderNamed).filePath(QStringLiteral("x.md"))}) {
    SCOPED_TRACE(url.toStdString());
    alerts.clear();
    testwait::until([&] { return !w.index.isRefreshing(); });
    const int generation = w.side->navigationGeneration;
    w.side->navigate(url, std::nullopt, Target::newTab);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(w.index.isRefreshing());
    EXPECT_EQ(w.side->navigationGeneration, generation);
    alerts.front()->closed();
  }
  EXPECT_TRUE(controller.requests.isEmpty());
}

// The reveal waits for the editor to show the document's text: a first look
// a turn later, then one every 50 ms, 20 at most; undelivered, it stays
// pending and a later delivery takes it.
TEST_F(PaneLinkTest, ARevealLooksTwentyMoreTimesAndStaysPending) {
  const QString plan = file(QStringLiteral("Plan.md"), planText());
  LinkTestWindow& w = documentWindow(plan);
  const QString shown = w.text;
  w.text += QStringLiteral("\nNot shown yet.\n");  // what the task waits for

  QElapsedTimer clock;
  clock.start();
  w.side->reveals().request(EditorReveal::heading(QStringLiteral("Goals")), plan);
  QPointer<PendingRevealDelivery> task = w.pane->revealTask();
  ASSERT_NE(task, nullptr);
  EXPECT_TRUE(task->isRunning());
  EXPECT_EQ(task->retries(), 0);
  ASSERT_TRUE(testwait::until([&] { return !task->isRunning(); }, 10000));
  EXPECT_GE(clock.elapsed(), PendingRevealDelivery::maximumRetries * (PendingRevealDelivery::retryIntervalMs - 5));
  EXPECT_EQ(task->retries(), PendingRevealDelivery::maximumRetries);
  EXPECT_FALSE(task->delivered());
  EXPECT_TRUE(w.side->reveals().isPending(plan));

  w.text = shown;
  w.pane->deliverPendingReveal();
  EXPECT_EQ(task, nullptr) << "replaced";
  ASSERT_TRUE(testwait::until([&] { return w.pane->revealTask()->delivered(); }));
  EXPECT_TRUE(showsHeading(w, QStringLiteral("Goals")));
}

// Cancelling or replacing a delivery destroys it before its next look; a
// new generation of the reveals or a refused edit check ends a running one;
// a destroyed pane leaves no task behind.
TEST_F(PaneLinkTest, ADeliveryEndsWhenCancelledSupersededOrRefused) {
  const QString plan = file(QStringLiteral("Plan.md"), planText());
  LinkTestWindow& w = documentWindow(plan);
  EditorReveals& reveals = w.side->reveals();
  const auto goals = EditorReveal::heading(QStringLiteral("Goals"));

  reveals.request(goals, plan);
  QPointer<PendingRevealDelivery> first = w.pane->revealTask();
  w.pane->cancelRevealTask();
  EXPECT_EQ(first, nullptr);
  w.pane->deliverPendingReveal();
  QPointer<PendingRevealDelivery> second = w.pane->revealTask();
  w.pane->deliverPendingReveal();
  EXPECT_EQ(second, nullptr);
  w.pane->cancelRevealTask();
  testwait::run(100);
  EXPECT_TRUE(reveals.isPending(plan)) << "no look ran";
  EXPECT_FALSE(showsHeading(w, QStringLiteral("Goals")));

  // Running deliveries, made directly, against an editor that never shows
  // their text.
  bool editable = true;
  const auto running = [&] {
    PendingRevealDelivery::Context context;
    context.canEdit = [&] { return editable; };
    context.reveals = &reveals;
    context.generation = reveals.generation();
    context.fileURL = plan;
    context.find = &w.find;
    context.text = QStringLiteral("other text");
    context.documentID = w.pane->inputs().documentID;
    auto task = std::make_unique<PendingRevealDelivery>(context);
    task->start();
    EXPECT_TRUE(testwait::until([&] { return task->retries() >= 2; }));
    return task;
  };
  {
    auto task = running();
    QObject::disconnect(&reveals, nullptr, w.pane.data(), nullptr);  // no pane restarts it
    reveals.request(goals, plan);
    EXPECT_TRUE(testwait::until([&] { return !task->isRunning(); }));
    EXPECT_LT(task->retries(), PendingRevealDelivery::maximumRetries);
    EXPECT_TRUE(reveals.isPending(plan));
  }
  {
    auto task = running();
    editable = false;
    EXPECT_TRUE(testwait::until([&] { return !task->isRunning(); }));
    EXPECT_LT(task->retries(), PendingRevealDelivery::maximumRetries);
    EXPECT_TRUE(reveals.isPending(plan));
  }

  // The pane goes while its delivery waits for the next look.
  w.text += QStringLiteral("x");
  w.pane->deliverPendingReveal();
  QPointer<PendingRevealDelivery> orphan = w.pane->revealTask();
  ASSERT_TRUE(testwait::until([&] { return orphan->retries() >= 1; }));
  delete w.window.data();
  EXPECT_EQ(w.pane, nullptr);
  EXPECT_EQ(orphan, nullptr);
  testwait::run(120);
}

// What each kind of reveal does once the editor shows the document.
TEST_F(PaneLinkTest, EachRevealKindActsOnTheEditor) {
  const QString plan = file(QStringLiteral("Plan.md"), planText());
  LinkTestWindow& w = documentWindow(plan);
  NativeTextView& view = *w.coordinator().textView();
  EditorReveals& reveals = w.side->reveals();
  const auto deliver = [&](const EditorReveal& reveal) {
    reveals.request(reveal, plan);
    ASSERT_TRUE(testwait::until([&] { return !w.pane->revealTask()->isRunning(); }));
    EXPECT_TRUE(w.pane->revealTask()->delivered());
    EXPECT_FALSE(reveals.isPending(plan));
  };

  // A search from a line shows the find bar with the query.
  deliver(EditorReveal::find(QStringLiteral("Filler line 40"), 3));
  EXPECT_TRUE(w.find.isVisible());
  EXPECT_EQ(w.find.query(), QStringLiteral("Filler line 40"));

  // A remembered place with the find bar up: the bar closes and the
  // selection and scroll position come back.
  const qsizetype at = view.string().indexOf(QStringLiteral("Filler line 60"));
  view.setSelectedRange(platform::Range(at, 4));
  const auto captured = w.side->proxy().captureNavigationPosition();
  ASSERT_TRUE(captured);
  view.setSelectedRange(platform::Range(0, 0));
  WorkspaceNavigationPosition position{captured->selectedRanges, captured->selectionAffinity, captured->scrollOrigin,
                                       qint64(captured->textHash)};
  deliver(EditorReveal::history(position));
  EXPECT_FALSE(w.find.isVisible());
  EXPECT_EQ(view.selectedRange(), platform::Range(at, 4));

  // One without a place is taken and restores nothing.
  deliver(EditorReveal::history(std::nullopt));
  EXPECT_EQ(view.selectedRange(), platform::Range(at, 4));
}

}  // namespace
}  // namespace nv

#include "LinkNavigationTest.moc"
