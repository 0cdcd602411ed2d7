// SPDX-License-Identifier: GPL-3.0-or-later
// Host renders reaching a live editor through the wrapper's update: the
// first one formats, unchanged ones are quiet, the host's new text and
// settings apply in place, compositions are left alone, and a chosen
// completion is handed on once.
#include <gtest/gtest.h>

#include <QTest>

#include "MarkdownEngine/coordinator/NativeTextViewWrapper.h"
#include "MarkdownEngine/styling/MarkdownFont.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::AttrKey;
using platform::Range;

// Each paragraph adds 30 characters plus the digits of its number after a 7-character heading
// block, so 4000 paragraphs come to 134897 characters. The heading lies at offsets 0 to 4 and the
// first paragraph starts at 7, which gives the tests two places whose fonts can be compared.
QString updateTestLongText(int paragraphs) {
  QString text = QStringLiteral("# Top\n\n");
  for (int i = 0; i < paragraphs; ++i) text += QStringLiteral("Paragraph %1 with a few words.\n\n").arg(i);
  return text;
}

// A place without a font attribute yields a default-constructed QFont, so two unstyled places
// compare equal.
QFont updateTestFontAt(const NativeTextView& view, qsizetype location) {
  return view.textStorage().attributesAt(location).value(AttrKey::font).value<QFont>();
}

// Everything an update could disturb in a settled editor.
struct UpdateTestState {
  QString text;
  QList<Range> selection;
  // This count and the parse generation expose work that ends in the same text and attributes,
  // which the other fields could not tell from no work at all.
  std::size_t restyles = 0;
  quint64 parseGeneration = 0;
  QList<platform::AttributeDict> attributes;
  // Being defaulted, the comparison takes in a field added later without further change.
  bool operator==(const UpdateTestState&) const = default;
};

// The snapshot holds values, not references into the editor, so one taken before an update can be
// compared with one taken after it.
UpdateTestState updateTestState(const test::WrapperHost& host) {
  const NativeTextView& view = host.view();
  UpdateTestState state{view.string(),
                        view.selectedRanges(),
                        host.coordinator->restyleRequests.size(),
                        host.coordinator->parseGeneration,
                        {}};
  // Every third position is sampled to keep this cheap. A change confined to one or two characters
  // between samples goes unnoticed here, which is why some tests also count storage edits.
  for (qsizetype at = 0; at < view.string().size(); at += 3)
    state.attributes.append(view.textStorage().attributesAt(at));
  return state;
}

// The tests share one pattern: set up the host's text and settings, call makeAndShow, then change
// the host and call update. A test that needs another text assigns host.hostText before
// makeAndShow, since the constructor argument is the same for each TEST_F.
class WrapperUpdateTest : public ::testing::Test {
 protected:
  explicit WrapperUpdateTest(QString text = QStringLiteral("# Title\n\nBody with **bold** text.\n"))
      : host(std::move(text)) {}
  // Stops short of the first update, so that a test can look at the unformatted editor or choose
  // when formatting happens.
  void makeAndShow() {
    host.make();
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_TRUE(host.show());
    host.view().setFocus();
    testwait::turn();
  }

  test::WrapperHost host;
};

TEST_F(WrapperUpdateTest, TheFirstUpdateFormatsAndLaterUnchangedUpdatesAreQuiet) {
  makeAndShow();
  NativeTextView& view = host.view();
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  // Offset 2 is the "T" of the heading and offset 12 the "y" of "Body". Equal fonts here make the
  // inequality after the update proof that the update did the styling.
  EXPECT_EQ(updateTestFontAt(view, 2), updateTestFontAt(view, 12));  // not styled yet
  host.update();
  EXPECT_TRUE(coordinator.didInitialFormatting);
  EXPECT_NE(updateTestFontAt(view, 2), updateTestFontAt(view, 12));
  EXPECT_EQ(view.selectedRange(), Range(0, 0));

  int storageEdits = 0;
  // Counting edits catches a rewrite of the storage that puts back identical text and attributes,
  // which the snapshots would call unchanged.
  QObject::connect(&view.textStorage(), &platform::TextStorage::didProcessEditing, &view,
                   [&storageEdits] { ++storageEdits; });
  const UpdateTestState settled = updateTestState(host);
  host.update();
  EXPECT_EQ(updateTestState(host), settled);
  EXPECT_EQ(storageEdits, 0);

  // A keystroke: the write-back waits for the next turn, and the update
  // before it must not put the host's older text back.
  view.setSelectedRange(Range(view.string().size() - 1, 0));
  QTest::keyClicks(&view, QStringLiteral("!"));
  ASSERT_TRUE(coordinator.pendingBindingWrite);
  // At this point the host still holds the text without the "!". An update that took this
  // difference for a new host text would delete the typed character.
  const UpdateTestState typed = updateTestState(host);
  host.update();
  EXPECT_EQ(updateTestState(host), typed);
  EXPECT_EQ(view.string(), QStringLiteral("# Title\n\nBody with **bold** text.!\n"));
  testwait::turn();
  EXPECT_EQ(host.hostText, view.string());
  // The keystroke itself edited the storage, so the count starts again before the quiet update is
  // measured.
  storageEdits = 0;
  host.update();
  EXPECT_EQ(updateTestState(host), typed);
  EXPECT_EQ(storageEdits, 0);
}

TEST_F(WrapperUpdateTest, TheFirstUpdateOfALongDocumentStylesAPrefixAndDefersTheRest) {
  // The text has to be in the host before makeAndShow, because the length matters to the first
  // update.
  host.hostText = updateTestLongText(4000);
  ASSERT_GT(host.hostText.size(), 100000);
  makeAndShow();
  host.update();
  ASSERT_FALSE(host.coordinator->deferredStyle.isEmpty());
  const Range deferred = host.coordinator->deferredStyle.ranges.front();
  // A deferred range that starts after 0 and runs to the end of the text means that a prefix was
  // styled at once and the whole remainder waits.
  EXPECT_GT(deferred.location, 0);
  EXPECT_EQ(deferred.end(), host.view().string().size());
  // Offset 2 is in the heading and offset 10 in the first paragraph, both near the start, so their
  // fonts must already differ while the rest is still waiting.
  EXPECT_NE(updateTestFontAt(host.view(), 2), updateTestFontAt(host.view(), 10));
}

TEST_F(WrapperUpdateTest, ANewTextFromTheHostIsInstalledWithoutRestoringASelectionOrEndingTheHistory) {
  makeAndShow();
  host.update();
  NativeTextView& view = host.view();
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  QTest::keyClicks(&view, QStringLiteral("x"));
  // Lets the typed "x" reach the host first; otherwise its pending write-back would take part in
  // the replacement, which is a case tested on its own.
  testwait::turn();
  ASSERT_TRUE(view.undoManager()->canUndo());

  const QString replacement = QStringLiteral("Replaced by the host\n");
  // The saved selection carries exactly the text the host is about to hand in, so a mismatch of
  // texts cannot be the reason it is not restored. It belongs to a document switch, and this is a
  // new text within the same document.
  const NativeTextViewCoordinator::DocumentSelection saved{replacement, {Range(3, 2)}, platform::Affinity::downstream};
  coordinator.documentSelections.insert(QStringLiteral("doc-1"), saved);
  host.hostText = replacement;
  host.update();
  EXPECT_EQ(view.string(), replacement);
  EXPECT_EQ(coordinator.lastSyncedText, replacement);
  EXPECT_NE(view.selectedRange(), Range(3, 2));
  // The entry must not be used up either, as a later switch may still want it.
  EXPECT_TRUE(coordinator.documentSelections.contains(QStringLiteral("doc-1")));
  EXPECT_TRUE(view.undoManager()->canUndo());
  EXPECT_TRUE(coordinator.didInitialFormatting);
}

TEST_F(WrapperUpdateTest, TheCaretStaysWithItsTextWhenTheHostChangesTheTextElsewhere) {
  makeAndShow();
  host.update();
  NativeTextView& view = host.view();
  const QString original = host.hostText;
  // The caret is at 13: the heading and blank line fill 0 to 8, and "Body" fills 9 to 12.
  const qsizetype caret = original.indexOf(u" with");  // after "Body"
  const struct {
    const char* name;
    QString text;
    qsizetype caret;
  } cases[] = {
      {"an insertion before it", QString(original).insert(9, QStringLiteral("New ")), caret + 4},
      {"an insertion after it", QString(original).insert(original.size() - 1, u'!'), caret},
      {"an insertion at it", QString(original).insert(caret, u's'), caret + 1},
      {"a removal around it", QString(original).remove(9, 7), 9},
  };
  for (const auto& c : cases) {
    // Each case starts from the original text again, and the caret is set afresh because the
    // previous case moved it.
    host.hostText = original;
    host.update();
    view.setSelectedRange(Range(caret, 0));
    host.hostText = c.text;
    host.update();
    EXPECT_EQ(view.string(), c.text) << c.name;
    EXPECT_EQ(view.selectedRange(), Range(c.caret, 0)) << c.name;
  }
}

// Input method events are sent straight to the view, so compositions run the same way on a machine
// without an input method. sendEvent delivers them before it returns.
class WrapperCompositionUpdateTest : public WrapperUpdateTest {
 protected:
  void preedit(const QString& text) {
    QInputMethodEvent event(text, {});
    QApplication::sendEvent(&host.view(), &event);
  }
  void commit(const QString& text) {
    // The event's preedit text is empty, so it ends the composition as well as inserting the
    // committed string.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(&host.view(), &event);
  }
};

TEST_F(WrapperCompositionUpdateTest, AFontChangeWaitsForTheCompositionAndAppliesOnceItEnds) {
  makeAndShow();
  host.update();
  NativeTextView& view = host.view();
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  view.setSelectedRange(Range(view.string().size() - 1, 0));
  preedit(QStringLiteral("ni"));
  ASSERT_TRUE(view.hasMarkedText());
  const UpdateTestState composing = updateTestState(host);

  host.wrapper.fontSize = 18;
  host.update();
  // Restyling now would disturb the marked text, so nothing in the snapshot may move. The new size
  // is kept back in the view's pending refresh.
  EXPECT_EQ(updateTestState(host), composing);
  EXPECT_EQ(coordinator.fontSize, 14);
  ASSERT_TRUE(view.pendingTypographyRefresh);

  // The refresh left behind belongs to its document only.
  const std::function<void()> refresh = view.pendingTypographyRefresh;
  // Running a copy leaves the view's own function in place for the commit below. The id is put
  // back afterwards, since the refresh would otherwise find the wrong document again and 18 would
  // not be applied.
  coordinator.setDocumentId(QStringLiteral("elsewhere"));
  refresh();
  EXPECT_EQ(coordinator.fontSize, 14);
  coordinator.setDocumentId(QStringLiteral("doc-1"));

  commit(QStringLiteral("に"));
  testwait::turn();
  // The test calls no update after the commit, so the size has to come from the refresh that was
  // left pending.
  EXPECT_EQ(coordinator.fontSize, 18);
  EXPECT_FALSE(view.pendingTypographyRefresh);
  // Where no font can be found for "Body", the system font at the same size is expected instead,
  // so the check does not depend on installed fonts.
  EXPECT_EQ(view.baseFont, MarkdownFont::font(QStringLiteral("Body"), 18).value_or(MarkdownFont::systemFont(18)));
  EXPECT_TRUE(view.string().contains(QStringLiteral("text.に")));
}

TEST_F(WrapperCompositionUpdateTest, ASwitchDuringACompositionIsStillPerformed) {
  host.documents = {{QStringLiteral("A"), QStringLiteral("Alpha text\n")},
                    {QStringLiteral("B"), QStringLiteral("Beta\n")}};
  host.bindDocument(QStringLiteral("A"));
  makeAndShow();
  host.update();
  int storageEdits = 0;
  QObject::connect(&host.view().textStorage(), &platform::TextStorage::didProcessEditing, &host.view(),
                   [&storageEdits] { ++storageEdits; });
  host.showDocument(QStringLiteral("B"));
  // The edits of a plain switch from A to B serve as the yardstick. The test then goes back to A
  // so that the switch during the composition covers the same two texts.
  const int editsOfOneStepSwitch = storageEdits;
  host.showDocument(QStringLiteral("A"));

  host.view().setSelectedRange(Range(5, 0));
  preedit(QStringLiteral("ka"));
  host.wrapper.fontSize = 18;
  // Drops the edits counted for the switch back and for the composition, leaving only those of the
  // next switch.
  storageEdits = 0;
  host.showDocument(QStringLiteral("B"));
  EXPECT_GT(storageEdits, editsOfOneStepSwitch);  // the text first, then its styled form
  EXPECT_EQ(host.coordinator->documentId(), QStringLiteral("B"));
  EXPECT_EQ(host.view().string(), QStringLiteral("Beta\n"));
  EXPECT_EQ(host.coordinator->fontSize, 18);
  EXPECT_FALSE(host.view().pendingTypographyRefresh);
  // Nothing of A's composition is remembered as A's selection.
  EXPECT_FALSE(host.coordinator->documentSelections.contains(QStringLiteral("A")));
}

TEST_F(WrapperUpdateTest, AChosenCompletionIsHandedOnOnceForItsOwnDocumentAndClearedNextTurn) {
  makeAndShow();
  host.update();
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  // Each call makes a new id, so two requests for the same document with the same replacement
  // still differ.
  const auto request = [](const char* document) {
    return InlineReplacementRequest{
        QUuid::createUuid(), QString::fromLatin1(document), {}, QStringLiteral("[[Plan]]"), false};
  };

  const InlineReplacementRequest mine = request("doc-1");
  host.pendingReplacement = mine;
  // A host text that differs from the view's shows where the update ends: it would be installed if
  // the update went on past the request.
  host.hostText = QStringLiteral("Not yet installed\n");
  host.update();
  EXPECT_EQ(coordinator.lastAppliedInlineReplacementID, mine.id);
  EXPECT_NE(host.view().string(), host.hostText);  // the update stops there
  EXPECT_EQ(host.pendingReplacement, mine);
  testwait::turn();
  EXPECT_FALSE(host.pendingReplacement);

  host.pendingReplacement = request("another document");
  host.update();
  // The last applied id is still the earlier one, so the foreign request was not handed on, yet it
  // is cleared like the other.
  EXPECT_EQ(coordinator.lastAppliedInlineReplacementID, mine.id);
  testwait::turn();
  EXPECT_FALSE(host.pendingReplacement);

  // A newer request arriving before the clearing turn stays.
  host.pendingReplacement = request("doc-1");
  host.update();
  // The clearing scheduled by the update was meant for the request before this one. It has to
  // compare requests, or it would wipe out a completion that was never handed on.
  const InlineReplacementRequest newer = request("doc-1");
  host.pendingReplacement = newer;
  testwait::turn();
  EXPECT_EQ(host.pendingReplacement, newer);
}

TEST_F(WrapperUpdateTest, RawSourceModeShowsTheStoredTextAndClosesTheCompletionOneTurnLater) {
  host.hostText = QStringLiteral("See [[Plan|A1]] now\n");
  makeAndShow();
  host.update();
  NativeTextView& view = host.view();
  // The host stores "[[Plan|A1]]" while the styled editor shows "[[Plan]]", so the two texts
  // differ although nothing was edited. Raw source mode must show the stored form.
  EXPECT_EQ(view.string(), QStringLiteral("See [[Plan]] now\n"));
  host.wikiLinkActive = true;
  host.wrapper.configuration.rawSourceMode = true;
  host.update();
  EXPECT_EQ(view.string(), host.hostText);
  EXPECT_TRUE(view.configuration().rawSourceMode);
  EXPECT_TRUE(host.coordinator->didInitialFormatting);
  // The binding still reads true right after the update and changes only on the next turn, so the
  // host is not written to while it is updating the editor.
  EXPECT_TRUE(host.wikiLinkActive);
  testwait::turn();
  EXPECT_FALSE(host.wikiLinkActive);

  host.wrapper.configuration.rawSourceMode = false;
  host.update();
  EXPECT_EQ(view.string(), QStringLiteral("See [[Plan]] now\n"));
}

// The mode changes in the same turn as the keys: their write-back is still pending.
TEST_F(WrapperUpdateTest, AModeChangeInTheTurnOfAKeystrokeKeepsTheTypedTextAndItsHistory) {
  host.hostText = QStringLiteral("Plain words\n");
  makeAndShow();
  host.update();
  NativeTextView& view = host.view();
  // Offset 11 is the end of "words", just before the line break; 15 below is the same place once "
  // one" has been added.
  view.setSelectedRange(Range(11, 0));
  QTest::keyClicks(&view, QStringLiteral(" one"));
  host.wrapper.configuration.rawSourceMode = true;
  // The host still holds "Plain words" here, so reloading its text for the new mode would lose "
  // one".
  host.update();
  EXPECT_EQ(view.string(), QStringLiteral("Plain words one\n"));
  testwait::turn();
  EXPECT_EQ(host.hostText, view.string());
  view.setSelectedRange(Range(15, 0));
  QTest::keyClicks(&view, QStringLiteral(" two"));
  testwait::turn();
  ASSERT_EQ(view.string(), QStringLiteral("Plain words one two\n"));
  EXPECT_EQ(host.hostText, view.string());
  // One undo has to take back " two" alone and leave " one", which was typed before the mode
  // change.
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), QStringLiteral("Plain words one\n"));
}

TEST(WrapperUpdateSettingsTest, AReadingWidthChangesOnlyFromOneWidthToAnother) {
  struct Case {
    std::optional<double> before;
    std::optional<double> after;
    std::optional<double> applied;
  };
  // A change from 700 to 720 is applied. Going from no width to 700, or from 700 to none, leaves
  // the editor as it was made.
  const Case cases[] = {{700.0, 720.0, 720.0}, {std::nullopt, 700.0, std::nullopt}, {700.0, std::nullopt, 700.0}};
  for (const Case& c : cases) {
    // Packs both widths into one number for the failure message, with -1 for none: 700 to 720
    // reads 7000720, and none to 700 reads -9300.
    SCOPED_TRACE(c.before.value_or(-1) * 10000 + c.after.value_or(-1));
    test::WrapperHost host(updateTestLongText(5));
    host.wrapper.configuration.readingWidth = c.before;
    host.make();
    // The window is wider than either reading width, so the container's width can be told apart
    // from the window's.
    ASSERT_TRUE(host.show(QSize(1200, 500)));
    host.update();
    const bool tracks = host.view().textContainer().widthTracksTextView();
    host.wrapper.configuration.readingWidth = c.after;
    host.update();
    EXPECT_EQ(host.coordinator->configuration().readingWidth, c.applied);
    EXPECT_EQ(host.view().configuration().readingWidth, c.applied);
    EXPECT_EQ(host.view().textContainer().widthTracksTextView(), tracks);
    if (c.applied) {
      EXPECT_EQ(host.view().textContainer().size().width(), *c.applied);
    }
  }
}

// A resolver or image provider whose fingerprint the test turns.
class UpdateTestResolver final : public WikiLinkResolver {
 public:
  explicit UpdateTestResolver(ServiceFingerprint print) : print_(print) {}
  // It resolves nothing whichever fingerprint it carries, so only the fingerprint can set off a
  // restyle.
  std::optional<WikiLinkResolution> resolve(const QString&, platform::Range) override { return std::nullopt; }
  ServiceFingerprint fingerprint() override { return print_; }

 private:
  ServiceFingerprint print_;
};
class UpdateTestImages final : public EmbeddedImageProvider {
 public:
  explicit UpdateTestImages(ServiceFingerprint print) : print_(print) {}
  platform::PictureRef image(const EmbeddedImageRequest&) override { return {}; }
  ServiceFingerprint fingerprint() override { return print_; }

 private:
  ServiceFingerprint print_;
};

TEST(WrapperUpdateSettingsTest, ANewServiceRestylesOnlyTheParagraphsThatDependOnIt) {
  const QString text = QStringLiteral("Plain start\n\nA [[Plan]] link\n\n![[diagram.png]]\n\nPlain end\n");
  // "Plain start" and two line breaks fill 0 to 12. The link paragraph takes 16 characters with
  // its line break, a blank line sits at 29, and the image paragraph takes 17 from 30.
  const Range wikiParagraph(13, 16);
  const Range imageParagraph(30, 17);
  test::WrapperHost host(text);
  host.wrapper.configuration.services.wikiLinks = std::make_shared<UpdateTestResolver>(1);
  host.wrapper.configuration.services.images = std::make_shared<UpdateTestImages>(1);
  host.make();
  ASSERT_TRUE(host.show());
  host.update();
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  ASSERT_EQ(host.view().string(), text);

  // The same services again, and the same extensions in a new list: nothing.
  const std::shared_ptr<const NativeTextViewCoordinator::ParsedDocument> parsed = coordinator.cachedParsedDocument;
  const std::size_t restyles = coordinator.restyleRequests.size();
  host.wrapper.configuration.extensions = std::vector(host.wrapper.configuration.extensions);
  host.update();
  EXPECT_EQ(coordinator.restyleRequests.size(), restyles);
  // The test holds its own reference to the earlier parse, so a new one cannot turn up at the same
  // address and pass for it.
  EXPECT_EQ(coordinator.cachedParsedDocument, parsed);

  host.wrapper.configuration.services.wikiLinks = std::make_shared<UpdateTestResolver>(2);
  host.update();
  ASSERT_EQ(coordinator.restyleRequests.size(), restyles + 1);
  EXPECT_EQ(coordinator.restyleRequests.back().dirtyRanges, QList<Range>{wikiParagraph});
  EXPECT_EQ(coordinator.lastWikiFingerprint, 2u);

  host.wrapper.configuration.services.images = std::make_shared<UpdateTestImages>(2);
  host.update();
  ASSERT_EQ(coordinator.restyleRequests.size(), restyles + 2);
  // Looser than the check for links: other ranges may be restyled too, but the link paragraph must
  // not be among them.
  EXPECT_TRUE(coordinator.restyleRequests.back().dirtyRanges.contains(imageParagraph));
  EXPECT_FALSE(coordinator.restyleRequests.back().dirtyRanges.contains(wikiParagraph));
  EXPECT_EQ(host.view().string(), text);
}

TEST(WrapperUpdateSettingsTest, FittingItsContentHidesTheVerticalScroller) {
  test::WrapperHost host(updateTestLongText(50));
  host.wrapper.configuration.scrollers.hasVerticalScroller = true;
  host.make();
  ASSERT_TRUE(host.show());
  host.update();
  EXPECT_TRUE(host.scroll->hasVerticalScroller());
  // The scroller setting stays true, so it is the height behaviour that must override it.
  host.wrapper.configuration.heightBehavior = MarkdownEditorConfiguration::HeightBehavior::fitsContent;
  host.update();
  EXPECT_FALSE(host.scroll->hasVerticalScroller());
  EXPECT_TRUE(host.scroll->fitsContent);
  EXPECT_EQ(host.coordinator->configuration().heightBehavior, MarkdownEditorConfiguration::HeightBehavior::fitsContent);
  EXPECT_EQ(host.view().configuration().heightBehavior, MarkdownEditorConfiguration::HeightBehavior::fitsContent);
}

}  // namespace
}  // namespace nv

namespace nv {
namespace {

// A key whose write-back still waits when the host hands in a text of its
// own: the screen shows the host's text, and the write-back must not put the
// older typed text back into the host behind it.
TEST_F(WrapperUpdateTest, AHostTextArrivingInTheTurnOfAKeystrokeIsWhatTheHostKeeps) {
  host.hostText = QStringLiteral("Plain words\n");
  makeAndShow();
  host.update();
  NativeTextView& view = host.view();
  view.setSelectedRange(Range(11, 0));
  QTest::keyClicks(&view, QStringLiteral("!"));
  const QString fromDisk = QStringLiteral("Changed on disk\n");
  host.hostText = fromDisk;
  // No turn has passed since the key, so its write-back is still waiting when the host's text is
  // installed.
  host.update();
  EXPECT_EQ(view.string(), fromDisk);
  testwait::turn();
  // A second turn gives anything queued during the first a chance to run before the texts are
  // compared.
  testwait::turn();
  EXPECT_EQ(view.string(), fromDisk);
  EXPECT_EQ(host.hostText, view.string());
  EXPECT_EQ(host.coordinator->lastSyncedText, host.hostText);
}

}  // namespace
}  // namespace nv
