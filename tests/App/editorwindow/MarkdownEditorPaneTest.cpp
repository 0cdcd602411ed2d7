// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <cmath>
#include <limits>

#include "App/documents/MarkdownDocument.h"
#include "App/editorwindow/EditorPresentation.h"
#include "App/editorwindow/FormatStateModel.h"
#include "App/editorwindow/LocalImageProvider.h"
#include "App/editorwindow/MermaidBridge.h"
#include "App/look/MarkdownExtensions.h"
#include "App/look/ThemeLook.h"
#include "App/look/ThemeStore.h"
#include "App/look/Typography.h"
#include "App/notes/FileWikiResolver.h"
#include "App/notes/OutlineModel.h"
#include "App/notes/WikiCompletionModel.h"
#include "Editor/documents/MarkdownDrop.h"
#include "MarkdownEngine/commands/MarkdownFormatState.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/commands/MarkdownLinkReference.h"
#include "MarkdownEngine/commands/MarkdownOutline.h"
#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/coordinator/InlinePreviewKey.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/NativeTextViewWrapper.h"
#include "MarkdownEngine/syntax/extensions/FootnoteExtension.h"
#include "MarkdownEngine/syntax/extensions/FrontMatterExtension.h"
#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngineCodeBlocks/CodeHighlighterBridge.h"
#include "MarkdownEngineLatex/MathTypesetterBridge.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "tests/support/EditorPaneHost.h"

namespace nv {
namespace {

using nv::testing::EditorPaneHost;

// Tests how the editor pane turns stored settings, theme and inputs into an editor configuration,
// and how it answers the editor's callbacks. Tests that use a pane write to the host's stores or
// text, let the host make the pane, then call the wrapper's callbacks by hand or show the pane and
// run the event loop. State comes back through the completion, the pending replacement, the format
// and outline models and the coordinator. Whether editing is allowed belongs to the host and can
// change after the wrapper is built. Tests that read the coordinator's text or fonts first wait
// for its initial formatting.
InlineSelectionState paneTypedLink(const QString& typed) {
  InlineSelectionState state;
  state.selection.displayRange = platform::Range(0, typed.size());
  state.selection.storageRange = platform::Range(0, typed.size());
  state.selection.placeholder = typed;
  return state;
}

// Numbers are held to the range 11 to 32, so 40 gives 32 and 5 gives 11, while 18.5 passes
// unrounded. A missing value, a NaN or infinity, a string and a boolean all give the default 16,
// even the string "20", which could be read as a number.
TEST(MarkdownEditorPaneSettings, EffectiveFontSize) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The size is compared exactly, which works because the expected values here are whole or half
  // numbers that a double holds without rounding.
  const struct {
    std::optional<QVariant> stored;
    double size;
  } cases[] = {
      {std::nullopt, 16},   {QVariant(40.0), 32},          {QVariant(5), 11},    {QVariant(18.5), 18.5},
      {QVariant(nan), 16},  {QVariant(inf), 16},           {QVariant(-inf), 16}, {QVariant(QStringLiteral("20")), 16},
      {QVariant(true), 16}, {QVariant(qlonglong(24)), 24},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MarkdownEditorPane::effectiveFontSize(c.stored), c.size)
        << (c.stored ? c.stored->toString() : QString()).toStdString();
}

// Each key is read by its stored type, with no conversion. The two boolean defaults differ, so the
// test shows the default being used and not merely false: "yes" leaves focusMode off, while 0
// leaves wordCountVisible on.
TEST(MarkdownEditorPaneSettings, AValueOfAnotherTypeReadsAsTheDefault) {
  auto standard = platform::UserDefaults::inMemory();
  auto look = platform::UserDefaults::inMemory();
  standard->set(QStringLiteral("yes"), QStringLiteral("focusMode"));
  standard->set(0, QStringLiteral("wordCountVisible"));
  // The one boolean stored with the right type, and the opposite of its default, so it proves that
  // the store is read at all.
  standard->set(true, QStringLiteral("typewriterMode"));
  look->set(7, QStringLiteral("editorTheme"));
  // A valid name among the bad values of the look store: one unusable key does not make its
  // neighbours fall back.
  look->set(QStringLiteral("narrow"), QStringLiteral("editorLineWidth"));
  look->set(2, QStringLiteral("editorLineSpacing"));
  const auto settings = MarkdownEditorPane::Settings::read(*standard, *look);
  EXPECT_FALSE(settings.focusMode);
  EXPECT_TRUE(settings.wordCountVisible);
  EXPECT_TRUE(settings.typewriterMode);
  EXPECT_EQ(settings.theme, QStringLiteral("kinari"));
  EXPECT_EQ(settings.lineWidth, LineWidth::narrow);
  EXPECT_EQ(settings.lineSpacing, LineSpacing::standard);
  EXPECT_EQ(settings.fontSize, 16);
}

// The order of the list is part of the contract, so ids are compared as a sequence: strikethrough,
// the eight highlights in their own order, then footnote and front matter, eleven in all.
TEST(MarkdownEditorPaneSettings, ExtensionsStartWithStrikethroughAndEndWithFootnoteAndFrontMatter) {
  QStringList ids;
  for (const auto& extension : markdownExtensions()) ids << extension->id();
  QStringList expected{QStringLiteral("strikethrough")};
  for (const HighlightExtension& highlight : HighlightExtension::all()) expected << highlight.id();
  expected << FootnoteExtension().id() << FrontMatterExtension().id();
  EXPECT_EQ(ids, expected);
  // The expected list is built from the same highlight list, so a lost highlight would go
  // unnoticed above; the fixed count catches it.
  EXPECT_EQ(HighlightExtension::all().size(), 8);
}

// Each test gets a fresh host, and with it fresh stores, text and undo stack, because the
// framework builds a new fixture object for every test.
class MarkdownEditorPaneTest : public ::testing::Test {
 protected:
  // The folder is listed before any pane is made, since the wiki names and link completions come
  // from that listing.
  void SetUp() override { ASSERT_TRUE(host.listFolder()); }
  EditorPaneHost host{QStringLiteral("# Title\n\nBody text.\n")};
};

// Settings and theme become the configuration's services, extensions, modes,
// theme, typography and spelling.
TEST_F(MarkdownEditorPaneTest, ConfigurationFromSettingsAndTheme) {
  // The values are stored before the pane is made and differ from what the pane would use without
  // them, so each one can be recognised in the configuration below.
  host.standard->set(true, QStringLiteral("focusMode"));
  host.standard->set(true, QStringLiteral("movesDoneTodosToBottom"));
  host.standard->set(true, QStringLiteral("spellChecking"));
  host.look->set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
  host.look->set(QStringLiteral("narrow"), QStringLiteral("editorLineWidth"));
  host.look->set(20.0, QStringLiteral("editorFontSize"));
  MarkdownEditorPane& pane = host.make();
  // Source mode is state of the pane's presentation and not a stored setting; it shows up below as
  // rawSourceMode.
  pane.presentation().setSourceMode(true);
  const TypographySettings typography = pane.typography();
  EXPECT_EQ(typography.fontSize, 20);
  EXPECT_EQ(typography.width, LineWidth::narrow);
  const MarkdownEditorConfiguration configuration = pane.configuration(typography, typography.fontSize);
  const ThemeFile sumi = ThemeStore::shared().theme(QStringLiteral("sumi"));

  // Services.
  EXPECT_EQ(configuration.services.latex, sharedMathTypesetter());
  EXPECT_EQ(sharedMathTypesetter()->singleLetterPaddingBottom(), 1.0);
  // Compared as pointers: the configuration must hold the pane's own bridge, because a copy would
  // not see later changes to its colours or plugins.
  EXPECT_EQ(configuration.services.diagrams.get(), &pane.diagrams());
  // The services are held by their interface types, so the cast also checks which implementation
  // the pane picked.
  auto* images = dynamic_cast<LocalImageProvider*>(configuration.services.images.get());
  ASSERT_TRUE(images);
  EXPECT_EQ(images->directory, QFileInfo(host.notePath()).absolutePath());
  auto* wiki = dynamic_cast<FileWikiResolver*>(configuration.services.wikiLinks.get());
  ASSERT_TRUE(wiki);
  // The resolver carries the generation of the index it was built from, which ties it to the
  // folder listing made in SetUp.
  EXPECT_EQ(wiki->generation(), host.index.resolverGeneration());
  // Either spelling passes, so the test does not depend on whether the resolver keeps the case of
  // file names.
  EXPECT_TRUE(wiki->names().contains(QStringLiteral("Other")) || wiki->names().contains(QStringLiteral("other")));
  EXPECT_EQ(configuration.services.syntaxHighlighter, codeHighlighter(sumi));

  // Extensions (no plugin adds any), modes, theme, typography, spelling.
  QStringList ids, builtIns;
  for (const auto& extension : configuration.extensions) ids << extension->id();
  for (const auto& extension : markdownExtensions()) builtIns << extension->id();
  // With no plugin contributing, the configuration holds exactly the built-in extensions in the
  // built-in order.
  EXPECT_EQ(ids, builtIns);
  EXPECT_TRUE(configuration.completions.isEmpty());
  EXPECT_TRUE(configuration.rawSourceMode);
  EXPECT_TRUE(configuration.showsHeadingFoldControls);
  EXPECT_TRUE(configuration.focusMode);
  // typewriterMode was never stored, so this is its default, next to focusMode, which was.
  EXPECT_FALSE(configuration.typewriterMode);
  EXPECT_TRUE(configuration.movesDoneTodosToBottom);
  EXPECT_EQ(configuration.theme, editorTheme(sumi));
  EXPECT_EQ(configuration.readingWidth, typography.readingWidth());
  // The spellChecking setting turns on the first flag alone; the other three stay off.
  EXPECT_EQ(configuration.spellChecking, (SpellCheckingPolicy{true, false, false, false}));

  // A second pane shares the math bridge but has its own diagrams.
  EditorPaneHost other;
  MarkdownEditorPane& second = other.make();
  const auto secondConfiguration = second.configuration(second.typography(), 16);
  EXPECT_EQ(secondConfiguration.services.latex, configuration.services.latex);
  EXPECT_NE(secondConfiguration.services.diagrams, configuration.services.diagrams);
}

// The image provider is still installed when the document has no file, but without a folder, so
// relative image names have nothing to be resolved against.
TEST_F(MarkdownEditorPaneTest, AnUntitledDocumentHasNoImageFolder) {
  MarkdownEditorPane& pane = host.make();
  // The inputs are taken as a copy, edited and handed back whole, which keeps the host's other
  // inputs as they were.
  auto inputs = pane.inputs();
  inputs.fileURL.reset();
  pane.setInputs(inputs);
  const auto configuration = pane.configuration(pane.typography(), 16);
  auto* images = dynamic_cast<LocalImageProvider*>(configuration.services.images.get());
  ASSERT_TRUE(images);
  EXPECT_FALSE(images->directory);
}

// The wrapper's arguments: an inactive pane's editor is read-only and its
// replacement binding holds nothing, whatever is written to it.
TEST_F(MarkdownEditorPaneTest, EditorViewArguments) {
  // Stored as an integer above the upper limit, so the wrapper must receive the limited size 32
  // and not 40.
  host.look->set(40, QStringLiteral("editorFontSize"));
  MarkdownEditorPane& pane = host.make();
  InlineReplacementRequest request;
  request.documentId = QStringLiteral("note-1");
  request.storageFragment = QStringLiteral("[[Other]]");

  NativeTextViewWrapper active = pane.editorView();
  EXPECT_EQ(active.fontSize, 32);
  EXPECT_EQ(active.documentId, QStringLiteral("note-1"));
  EXPECT_TRUE(active.isEditable);
  EXPECT_EQ(active.editorProxy, host.side.sharedProxy());
  EXPECT_EQ(active.undoManager.data(), &host.undo);
  // The wrapper's bindings are callables: without an argument they read, with one they write. Here
  // the text binding reads the host's text.
  EXPECT_EQ(active.text(), host.text);
  // A write through the active binding must land in the pane itself, and reading the binding again
  // must return the same request.
  active.pendingInlineReplacement(request);
  EXPECT_EQ(pane.pendingReplacement(), request);
  EXPECT_EQ(active.pendingInlineReplacement(), request);
  active.isWikiLinkActive(true);
  EXPECT_TRUE(pane.isLinkActive());
  // These hooks are optional and the pane leaves them unset. Joining them with "or" makes the
  // check fail as soon as one of them is set.
  EXPECT_FALSE(active.onTextMutation || active.onBuildContextMenu || active.onCodeBlockSelectionChange ||
               active.onSpellCheckingPolicyChanged || active.isCursorExcluded || active.header);
  EXPECT_EQ(active.headerCollapsedHeight, 0);
  EXPECT_TRUE(active.headerExpanded);

  // The same pane is made inactive and asked for a new wrapper, because isEditable is a plain
  // value fixed when a wrapper is built.
  auto inputs = pane.inputs();
  inputs.isActive = false;
  pane.setInputs(inputs);
  NativeTextViewWrapper inactive = pane.editorView();
  EXPECT_FALSE(inactive.isEditable);
  // The active binding was given a request above, yet this one reads as empty, before and after a
  // write of its own.
  EXPECT_EQ(inactive.pendingInlineReplacement(), std::nullopt);
  inactive.pendingInlineReplacement(request);
  EXPECT_EQ(inactive.pendingInlineReplacement(), std::nullopt);
}

// With the edit check answering false no editing service acts.
TEST_F(MarkdownEditorPaneTest, EditingServicesAskTheEditCheck) {
  MarkdownEditorPane& pane = host.make();
  // Built once, before the edit check changes. The same callbacks answer differently further down,
  // so they must ask the check when called and not when the wrapper is made.
  const NativeTextViewWrapper wrapper = pane.editorView();
  // An image file beside the document, referenced where it is.
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const QString picturePath = QDir(host.folder.path()).filePath(QStringLiteral("pic.png"));
  ASSERT_TRUE(picture.save(picturePath));
  // The clipboard takes ownership of the data, so it is not deleted here.
  auto* mime = new QMimeData;
  mime->setUrls({QUrl::fromLocalFile(picturePath)});
  QApplication::clipboard()->setMimeData(mime);
  platform::Pasteboard pasteboard(QApplication::clipboard());
  QStringList opened;
  // The opener is process-wide and is replaced by a lambda that refers to a local list. It has to
  // be put back before the test ends, or a later call would write to a list that no longer exists.
  const MarkdownDrop::OpenFiles savedOpen = MarkdownDrop::openFiles();
  MarkdownDrop::openFiles() = [&](const QStringList& paths) { opened << paths; };
  const QList<QUrl> dropped{QUrl::fromLocalFile(host.notePath())};
  const auto wikiLink = MarkdownLinkReference::wiki(QStringLiteral("Other"));

  // While editing is refused, pasting, opening dropped files, completing and following links must
  // all do nothing, though each is given input that works below.
  host.editable = false;
  EXPECT_EQ(wrapper.onPasteImage(pasteboard), std::nullopt);
  wrapper.onOpenFiles(dropped);
  EXPECT_TRUE(opened.isEmpty());
  wrapper.onCaretRectChange(QRectF(1, 1, 1, 10));
  // The typed link is dropped altogether: the completion neither shows nor keeps a state that
  // could appear later.
  wrapper.onInlineSelectionChange(paneTypedLink(QStringLiteral("[[O")));
  EXPECT_FALSE(pane.completion().isShowing());
  EXPECT_FALSE(pane.completion().state());
  EXPECT_FALSE(wrapper.onCanNavigateLink(wikiLink));

  host.editable = true;
  // The picture already lies beside the note, so it is linked by its bare file name, and the name
  // without its suffix becomes the alternative text.
  EXPECT_EQ(wrapper.onPasteImage(pasteboard), QStringLiteral("![pic](pic.png)"));
  wrapper.onOpenFiles(dropped);
  // Exactly one path: the refused call above left nothing queued to be opened now.
  EXPECT_EQ(opened, QStringList{host.notePath()});
  wrapper.onInlineSelectionChange(paneTypedLink(QStringLiteral("[[O")));
  EXPECT_TRUE(pane.completion().state());
  EXPECT_TRUE(wrapper.onCanNavigateLink(wikiLink));
  MarkdownDrop::openFiles() = savedOpen;
}

// The completion's keys: wrapping moves, both confirmations hand the chosen
// link to the editor, cancel closes; nothing while the list is not showing
// or editing is refused.
TEST_F(MarkdownEditorPaneTest, PreviewKeysDriveTheCompletion) {
  // With the note named Other, Otter1 and Otter2 give at least three matches for "[[Ot". The files
  // can stay empty, as only their names matter, and each is closed when its QFile goes out of
  // scope.
  for (int i = 1; i <= 2; ++i) {
    QFile extra(QDir(host.folder.path()).filePath(QStringLiteral("Otter%1.md").arg(i)));
    ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
  }
  // SetUp listed the folder before these files existed, so it has to be listed again for them to
  // be offered.
  ASSERT_TRUE(host.listFolder());
  MarkdownEditorPane& pane = host.make();
  const NativeTextViewWrapper wrapper = pane.editorView();
  // Reports an anchor and then a typed link, so the list has both a place and something to match.
  // A failed assertion inside a lambda leaves only the lambda, not the whole test.
  const auto open = [&] {
    pane.completion().setAnchor(QRectF(5, 5, 1, 12));
    wrapper.onInlineSelectionChange(paneTypedLink(QStringLiteral("[[Ot")));
    ASSERT_TRUE(pane.completion().isShowing());
  };

  // Without a shown list the key is reported as not handled.
  EXPECT_FALSE(wrapper.onInlinePreviewKey(InlinePreviewKey::moveDown));
  open();
  const qsizetype count = pane.completion().matches().size();
  // Three entries keep the two directions apart: with two, moving up or down from the first would
  // end on the same one.
  ASSERT_GE(count, 3);
  EXPECT_EQ(pane.completion().selection(), 0);
  // Up from index 0 wraps to the last entry, and down from there wraps back to 0.
  EXPECT_TRUE(wrapper.onInlinePreviewKey(InlinePreviewKey::moveUp));
  EXPECT_EQ(pane.completion().selection(), count - 1);
  EXPECT_TRUE(wrapper.onInlinePreviewKey(InlinePreviewKey::moveDown));
  EXPECT_EQ(pane.completion().selection(), 0);

  host.editable = false;
  // The list is still showing here, so the refusal comes from the edit check alone, and no
  // replacement may be left behind.
  EXPECT_FALSE(wrapper.onInlinePreviewKey(InlinePreviewKey::confirm));
  EXPECT_FALSE(pane.pendingReplacement());
  host.editable = true;

  for (const InlinePreviewKey key : {InlinePreviewKey::confirm, InlinePreviewKey::confirmAndOpen}) {
    // Confirming closes the list, so it is opened afresh for each of the two keys.
    open();
    const QString chosen = pane.completion().matches().front().file.name();
    // Cleared first, so that a request found afterwards must come from this key and not from the
    // previous round.
    pane.setPendingReplacement(std::nullopt);
    EXPECT_TRUE(wrapper.onInlinePreviewKey(key));
    ASSERT_TRUE(pane.pendingReplacement());
    // The request names the document it is meant for, and its fragment is complete link text
    // starting with "[[", not just the chosen name.
    EXPECT_EQ(pane.pendingReplacement()->documentId, QStringLiteral("note-1"));
    EXPECT_TRUE(pane.pendingReplacement()->storageFragment.startsWith(QStringLiteral("[[")));
    EXPECT_FALSE(pane.completion().isShowing());
    EXPECT_FALSE(chosen.isEmpty());
  }
  open();
  EXPECT_TRUE(wrapper.onInlinePreviewKey(InlinePreviewKey::cancel));
  EXPECT_FALSE(pane.completion().isShowing());
  // The first cancel closed the list, so the second finds nothing to close and is reported as not
  // handled.
  EXPECT_FALSE(wrapper.onInlinePreviewKey(InlinePreviewKey::cancel));
}

// The "[[" flow in a shown editor: a reported link opens the completion,
// confirming replaces the link as one undo step.
TEST_F(MarkdownEditorPaneTest, AConfirmedCompletionIsOneUndoStep) {
  const QString typed = QStringLiteral("See [[Oth]]\n");
  // Set before the pane is made, so the editor formats this text from the start.
  host.text = typed;
  MarkdownEditorPane& pane = host.make();
  pane.resize(600, 400);
  pane.show();
  // The coordinator's text view is used only once the initial formatting is done.
  ASSERT_TRUE(testwait::until([&] { return pane.coordinator()->didInitialFormatting; }));
  NativeTextView* view = pane.coordinator()->textView();
  view->setFocus();
  // Offset 9 lies between "Oth" and the closing brackets: "See " takes 0 to 3, "[[" 4 and 5, "Oth"
  // 6 to 8.
  view->setSelectedRange(platform::Range(9, 0));
  // The link as the editor reports it while the caret is inside.
  InlineSelectionState state;
  // The range covers the whole link "[[Oth]]", seven characters from offset 4, while the
  // placeholder holds only the part before the caret. Confirming must therefore replace the
  // closing brackets too, or they would appear twice.
  state.selection.displayRange = platform::Range(4, 7);
  state.selection.storageRange = platform::Range(4, 7);
  state.selection.placeholder = QStringLiteral("[[Oth");
  pane.completion().setAnchor(QRectF(5, 5, 1, 12));
  pane.editorView().onInlineSelectionChange(state);
  ASSERT_TRUE(pane.completion().isShowing());
  EXPECT_TRUE(pane.handlePreviewKey(InlinePreviewKey::confirm));
  // The pane only records a request; the editor carries it out and writes the text back during
  // later turns of the event loop, hence the wait.
  ASSERT_TRUE(testwait::until([&] { return host.text == QStringLiteral("See [[Other]]\n"); }))
      << host.text.toStdString();
  // Gives the editor time to clear the request once applied. One left pending could be applied
  // again.
  testwait::run(30);
  EXPECT_FALSE(pane.pendingReplacement());
  ASSERT_TRUE(host.undo.canUndo());
  // A single undo must bring back the typed text, so the replacement may not be split into several
  // steps.
  host.undo.undo();
  EXPECT_TRUE(testwait::until([&] { return host.text == typed; })) << host.text.toStdString();
}

// Reports the editor sends again tell the observers nothing.
TEST_F(MarkdownEditorPaneTest, EqualReportsNotifyNobody) {
  MarkdownEditorPane& pane = host.make();
  const NativeTextViewWrapper wrapper = pane.editorView();
  // Both models signal each change they publish, so the number of signals shows whether an equal
  // report was dropped.
  QSignalSpy formatSpy(&pane.formatState(), &platform::ObservableObject::didChange);
  QSignalSpy outlineSpy(&host.side.outline(), &platform::ObservableObject::didChange);
  MarkdownFormatState bold;
  bold.isBold = true;
  wrapper.onFormatStateChange(bold);
  wrapper.onFormatStateChange(bold);
  // Two reports, one signal: the second equals the state already held.
  EXPECT_EQ(formatSpy.count(), 1);
  EXPECT_TRUE(pane.formatState().state().isBold);
  MarkdownOutlineItem heading;
  heading.id = 3;
  heading.title = QStringLiteral("Title");
  wrapper.onOutlineChange({heading});
  wrapper.onOutlineChange({heading});
  EXPECT_EQ(outlineSpy.count(), 1);
  // The heading is named by its id, 3, as reported in the outline above, not by its position in
  // the list.
  wrapper.onCurrentHeadingChange(3);
  EXPECT_EQ(host.side.outline().current(), 3);
}

// Only a shown overlay claims the pointer.
TEST_F(MarkdownEditorPaneTest, OverlaysOwnTheCursorOnlyWhileShown) {
  MarkdownEditorPane& pane = host.make();
  const NativeTextViewWrapper wrapper = pane.editorView();
  QWidget window;
  window.resize(300, 200);
  MenuAnchor* bar = nullptr;
  // These boxes are the link between the pane and its overlays: an anchor widget made for a box
  // tells the pane where that overlay lies.
  MenuAnchor::Box* boxes[] = {&pane.barRegion(), &pane.findRegion(), &pane.countRegion()};
  for (MenuAnchor::Box* box : boxes) {
    // The window is the parent and deletes the anchors with itself.
    bar = new MenuAnchor(*box, &window);
    bar->setGeometry(10, 10, 50, 20);
  }
  window.show();
  // The anchors share the rectangle from (10, 10), 50 wide and 20 high, so (20, 15) is inside and
  // (100, 100) outside.
  EXPECT_TRUE(wrapper.isCursorOwnedByOverlay(QPointF(20, 15)));
  EXPECT_FALSE(wrapper.isCursorOwnedByOverlay(QPointF(100, 100)));
  for (QObject* child : window.children())
    if (auto* anchor = qobject_cast<QWidget*>(child)) anchor->hide();
  // The same point as before: the geometry is unchanged, so visibility alone decides, and none of
  // the three may still claim it.
  EXPECT_FALSE(wrapper.isCursorOwnedByOverlay(QPointF(20, 15)));
}

// Triggers in one turn give one evaluation; an equal setting gives none.
TEST_F(MarkdownEditorPaneTest, EvaluationsAreCoalescedIntoTheNextTurn) {
  MarkdownEditorPane& pane = host.make();
  pane.resize(600, 400);
  pane.show();
  ASSERT_TRUE(pane.coordinator());
  ASSERT_TRUE(testwait::until([&] { return pane.coordinator()->didInitialFormatting; }));
  // Lets evaluations left over from showing the pane finish, so that the count taken next is a
  // steady starting point.
  testwait::run(50);
  const int before = pane.evaluationCount();

  host.standard->set(true, QStringLiteral("focusMode"));
  host.standard->set(true, QStringLiteral("typewriterMode"));
  host.look->set(QStringLiteral("wide"), QStringLiteral("editorLineWidth"));
  host.look->set(QStringLiteral("relaxed"), QStringLiteral("editorLineSpacing"));
  host.look->set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
  // Storing a setting only schedules an evaluation; nothing has run yet after five changes in this
  // turn.
  EXPECT_EQ(pane.evaluationCount(), before);
  testwait::turn();
  testwait::turn();
  // Five changes in two stores add one evaluation, and the checks below find the changes of both
  // stores in it.
  EXPECT_EQ(pane.evaluationCount(), before + 1);
  EXPECT_TRUE(pane.coordinator()->configuration().focusMode);
  EXPECT_EQ(pane.coordinator()->configuration().theme, editorTheme(ThemeStore::shared().theme(QStringLiteral("sumi"))));

  // Storing the theme already in use, or a key the pane does not read, must not schedule anything.
  host.look->set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
  host.standard->set(QStringLiteral("x"), QStringLiteral("someOtherKey"));
  testwait::run(30);
  EXPECT_EQ(pane.evaluationCount(), before + 1);

  // New inputs, and the observed source mode.
  pane.setInputs(pane.inputs());
  pane.presentation().setSourceMode(true);
  testwait::run(30);
  // One more than before for the inputs and the source mode together, as both were set in the same
  // turn.
  EXPECT_EQ(pane.evaluationCount(), before + 2);
  EXPECT_TRUE(pane.coordinator()->configuration().rawSourceMode);
}

// A new font size restyles the shown text in place; the selection stays.
TEST_F(MarkdownEditorPaneTest, AFontSizeChangeResizesTheTextInPlace) {
  MarkdownEditorPane& pane = host.make();
  pane.resize(600, 400);
  pane.show();
  ASSERT_TRUE(testwait::until([&] { return pane.coordinator()->didInitialFormatting; }));
  NativeTextView* view = pane.coordinator()->textView();
  ASSERT_TRUE(view);
  // Offset 9 is the "B" of "Body", so this selects "y t" across the space, a range that would be
  // noticed if it were lost or moved.
  view->setSelectedRange(platform::Range(12, 3));
  const int bodyAt = 10;  // inside "Body text."
  // Read from the text storage, so the check covers the font actually applied to the characters
  // and not just the configured number.
  const double before = view->textStorage().attribute(platform::AttrKey::font, bodyAt).value<QFont>().pointSizeF();
  EXPECT_EQ(pane.coordinator()->fontSize, 16);

  host.look->set(22.0, QStringLiteral("editorFontSize"));
  ASSERT_TRUE(testwait::until([&] { return pane.coordinator()->fontSize == 22; }));
  testwait::run(30);
  const double after = view->textStorage().attribute(platform::AttrKey::font, bodyAt).value<QFont>().pointSizeF();
  // Only growth is checked, as the point size in the storage need not equal the setting.
  EXPECT_GT(after, before);
  EXPECT_EQ(view->selectedRange(), platform::Range(12, 3));
  // Restyling changes attributes and must not write anything to the document's text.
  EXPECT_EQ(host.text, QStringLiteral("# Title\n\nBody text.\n"));
}

// A new render token of the pane's diagrams re-evaluates once and reaches
// the editor, which draws its diagrams again.
TEST_F(MarkdownEditorPaneTest, ADiagramGenerationReachesTheEditor) {
  MarkdownEditorPane& pane = host.make();
  pane.resize(600, 400);
  pane.show();
  ASSERT_TRUE(testwait::until([&] { return pane.coordinator()->didInitialFormatting; }));
  testwait::run(30);
  const int before = pane.evaluationCount();
  const qint64 generation = pane.diagrams().generation();
  // Flipping the current value guarantees a real change, and so a step of the generation,
  // whichever way the bridge starts.
  pane.diagrams().setIsDark(!pane.diagrams().isDark());
  ASSERT_EQ(pane.diagrams().generation(), generation + 1);
  testwait::run(30);
  EXPECT_EQ(pane.evaluationCount(), before + 1);
  // The coordinator keeps the token it last acted on; its matching the new generation shows that
  // the change went all the way through.
  EXPECT_EQ(pane.coordinator()->lastDiagramToken, generation + 1);
}

}  // namespace
}  // namespace nv
