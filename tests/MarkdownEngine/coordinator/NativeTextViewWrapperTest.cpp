// SPDX-License-Identifier: GPL-3.0-or-later
// The embeddable editor built the way a host builds it: the view stack and
// its wiring, typing back to the host's binding, wheel scrolling, the size
// answer, reading widths, typography changes on a live editor and teardown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <limits>

#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "MarkdownEngine/coordinator/NativeTextViewWrapper.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/MarkdownFont.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::AttrKey;
using platform::Range;
using HeightBehavior = MarkdownEditorConfiguration::HeightBehavior;

// Builds editors through test::WrapperHost, which holds a NativeTextViewWrapper, makes its view
// stack, can show it in a window and can run the host's update. The order matters: a test sets the
// wrapper's fields, calls make, and then shows or updates if layout or painting is needed. Text
// runs both ways, from the host's string into the view in its shown form and, a turn later, from
// typing back to the string in its stored form. Other tests call the wrapper's static functions
// for typography and dismantling directly on the view and coordinator that make produced, and
// judge them by counters, attributes and the ranges left for deferred styling.
QString wrapperLongText(int paragraphs) {
  QString text = QStringLiteral("# Top\n\n");
  for (int i = 0; i < paragraphs; ++i) text += QStringLiteral("Paragraph %1 with a few words.\n\n").arg(i);
  return text;
}

// A highlighter whose background colour is all that tells it apart.
class WrapperHighlighter final : public SyntaxHighlighter {
 public:
  // The colour is what the typography comparison gets to see, so two separate objects with equal
  // colours should count as the same look.
  explicit WrapperHighlighter(platform::Color background) : background_(background) {}
  QFont codeFont(double) override { return {}; }
  platform::Color backgroundColor() override { return background_; }
  std::optional<platform::AttributedString> highlight(const QString&, const std::optional<QString>&) override {
    return std::nullopt;
  }
  std::optional<QString> appearanceDidChangeNotification() const override { return std::nullopt; }

 private:
  platform::Color background_;
};

// A highlighter that records the languages handed to it ahead of highlighting.
class PreparingHighlighter final : public SyntaxHighlighter {
 public:
  QFont codeFont(double) override { return {}; }
  platform::Color backgroundColor() override { return platform::Color::clear(); }
  std::optional<platform::AttributedString> highlight(const QString&, const std::optional<QString>&) override {
    return std::nullopt;
  }
  std::optional<QString> appearanceDidChangeNotification() const override { return std::nullopt; }
  // One list is appended per call, so the size of handed is the number of calls and its entries
  // are what was passed.
  void prepareLanguages(const QStringList& languages) override { handed.append(languages); }

  QList<QStringList> handed;
};

// Qt reports a point size of -1 for a font sized in pixels, so the pixel size is the fallback. The
// callers use the result for a ratio, where the unit cancels out as long as both fonts use the
// same one.
qreal wrapperFontSize(const QVariant& value) {
  const QFont font = value.value<QFont>();
  return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
}

TEST(NativeTextViewWrapperTest, AHostGetsAWiredEditorThatWritesTypingBackAndScrollsWithTheWheel) {
  // The 300 extra paragraphs make the document much taller than the window, which gives the wheel
  // something to scroll.
  test::WrapperHost host(QStringLiteral("See [[Plan|A1]] and **more**\n\n") + wrapperLongText(300));
  host.make();
  NativeTextView& view = host.view();
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  // Before any update: shown form, and the identifier kept for the shown link.
  EXPECT_TRUE(view.string().startsWith(QStringLiteral("See [[Plan]] and **more**\n")));
  ASSERT_EQ(coordinator.wikiLinkMetadata.size(), 1);
  EXPECT_EQ(coordinator.wikiLinkMetadata.cbegin()->id, QStringLiteral("A1"));
  EXPECT_EQ(coordinator.textView(), &view);
  EXPECT_EQ(view.delegate(), &coordinator);
  EXPECT_EQ(coordinator.documentId(), QStringLiteral("doc-1"));
  EXPECT_EQ(coordinator.viewObservers.size(), 4u);
  EXPECT_TRUE(view.viewportLayout().styleBeforeLayout);
  ASSERT_TRUE(host.show());
  testwait::turn();

  // Typing at the end of the first paragraph.
  const QString stored = host.hostText;
  // The first newline ends the first paragraph, so the caret is placed just after "**more**".
  const qsizetype end = view.string().indexOf(u'\n');
  view.setFocus();
  view.setSelectedRange(Range(end, 0));
  // Emptied here so that the requests read below come from the typing and not from the setup.
  coordinator.restyleRequests.clear();
  QTest::keyClicks(&view, QStringLiteral(" now"));
  ASSERT_TRUE(view.string().startsWith(QStringLiteral("See [[Plan]] and **more** now\n")));
  ASSERT_FALSE(coordinator.restyleRequests.empty());
  // The last request must hold a range that starts at 0 and reaches at least end + 4, the
  // paragraph's new end after the four characters of " now".
  bool restyledTypedParagraph = false;
  for (const Range& dirty : coordinator.restyleRequests.back().dirtyRanges)
    restyledTypedParagraph |= dirty.location == 0 && dirty.length >= end + 4;
  EXPECT_TRUE(restyledTypedParagraph);
  // The host's string is still the old one straight after the keys; it is written on the next turn
  // of the event loop.
  EXPECT_EQ(host.hostText, stored);
  testwait::turn();
  // The view shows [[Plan]], but the stored form must get its identifier back as [[Plan|A1]];
  // writing the shown text as it is would lose the link's target.
  EXPECT_TRUE(host.hostText.startsWith(QStringLiteral("See [[Plan|A1]] and **more** now\n")));
  EXPECT_EQ(host.hostText.size(), stored.size() + 4);

  // The wheel scrolls, the viewport layout follows, and the offset stays inside the document.
  ViewportLayout& viewport = view.viewportLayout();
  const qsizetype runStartBefore = viewport.runStart;
  // One moderate step first, to see the offset and the start of the laid-out run both move
  // forward.
  host.wheel(2000);
  testwait::turn();
  EXPECT_GT(host.scroll->clipOrigin().y(), 0);
  EXPECT_GT(viewport.runStart, runStartBefore);
  // Together these ask for far more than the document's height, so the offset has to be held at
  // the end.
  for (int i = 0; i < 40; ++i) host.wheel(100000);
  testwait::turn();
  // The largest offset is the container's height less the visible height; the half unit added
  // below allows for rounding.
  const qreal maxY = host.container().frame().height() - host.scroll->clipBounds().height();
  EXPECT_LE(host.scroll->clipOrigin().y(), maxY + 0.5);
}

TEST(NativeTextViewWrapperTest, AnEditorThatFitsItsContentHasNoVerticalScrollerAndAnswersItsHeight) {
  test::WrapperHost host(QStringLiteral("One\n\nTwo\n\nThree"));
  host.wrapper.configuration.heightBehavior = HeightBehavior::fitsContent;
  // The scroller is asked for on purpose: fitting the content has to win over this setting.
  host.wrapper.configuration.scrollers.hasVerticalScroller = true;
  host.make();
  ASSERT_TRUE(host.show());
  EXPECT_FALSE(host.scroll->hasVerticalScroller());
  EXPECT_TRUE(host.scroll->fitsContent);
  const NativeTextViewWrapper::Context context{host.coordinator.get()};
  // With a width of 320 and no height proposed, the answer takes the width as given and the
  // content's height from the container.
  const std::optional<QSizeF> proposed = host.wrapper.sizeThatFits({320.0, std::nullopt}, host.scroll, context);
  ASSERT_TRUE(proposed);
  EXPECT_EQ(*proposed, QSizeF(320, host.container().contentHeight()));
  EXPECT_GT(proposed->height(), 0);
  // With no width proposed either, the clip's present width is used.
  const std::optional<QSizeF> unproposed = host.wrapper.sizeThatFits({}, host.scroll, context);
  ASSERT_TRUE(unproposed);
  EXPECT_EQ(unproposed->width(), host.scroll->clipBounds().width());

  // The change is made on a copy, so the host's wrapper keeps its own behaviour. An editor that
  // scrolls gives no answer even when both dimensions are proposed.
  NativeTextViewWrapper scrolling = host.wrapper;
  scrolling.configuration.heightBehavior = HeightBehavior::scrolls;
  EXPECT_FALSE(scrolling.sizeThatFits({320.0, 200.0}, host.scroll, context));
}

// The reading column's own rule sizes the text container as soon as the
// view knows the clip's width; the wrapper's starting value for an infinite
// reading width (660) does not outlive makeNSView.
TEST(NativeTextViewWrapperTest, TheReadingWidthSetsTheTextContainer) {
  struct Case {
    std::optional<double> readingWidth;
    // An empty value means that the container's width is not compared with a fixed number; the
    // frame checks at the end of the loop still apply.
    std::optional<qreal> containerWidth;  // in a wide window
  };
  const Case cases[] = {
      {700.0, 700.0},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readingWidth.value_or(-1));
    test::WrapperHost host(wrapperLongText(5));
    host.wrapper.configuration.readingWidth = c.readingWidth;
    host.make();
    NativeTextView& view = host.view();
    // The container follows the view's width only when no reading width is set; an infinite one
    // counts as set.
    EXPECT_EQ(view.textContainer().widthTracksTextView(), !c.readingWidth);
    // 1200 is wide enough for the 700 column to reach its full width.
    ASSERT_TRUE(host.show(QSize(1200, 500)));
    testwait::turn();
    if (c.containerWidth) {
      EXPECT_EQ(view.textContainer().size().width(), *c.containerWidth);
    }
    // With a reading width the text view is as wide as its column, and without one as wide as the
    // clip. The container round it spans the clip in both cases.
    const qreal expected = c.readingWidth ? view.readingColumnWidth() : host.scroll->clipBounds().width();
    EXPECT_NEAR(view.frame().width(), expected, 0.5);
    EXPECT_NEAR(host.container().frame().width(), host.scroll->clipBounds().width(), 0.5);
  }
}

TEST(NativeTextViewWrapperTest, AFontNameThatNamesNoFontGivesTheSystemFont) {
  test::WrapperHost host(QStringLiteral("Text"));
  // A family name that no installed font should have, so the lookup fails; the size of 17 must
  // still be honoured by the fallback.
  host.wrapper.fontName = QStringLiteral("No Such Family 7f3a");
  host.wrapper.fontSize = 17;
  host.make();
  const QFont system = MarkdownFont::systemFont(17);
  EXPECT_EQ(host.view().baseFont, system);
  EXPECT_EQ(host.view().textFont(), system);
}

TEST(NativeTextViewWrapperTest, FirstReportsAreScheduledOnlyForListeners) {
  struct Case {
    bool outline, heading, foldControls, statistics;
    bool outlineScheduled;
  };
  // The outline pass is wanted by an outline listener, a heading listener or the fold controls,
  // any one being enough. Statistics have a job of their own, and listening for them does not
  // bring in the outline.
  const Case cases[] = {
      {false, false, false, false, false}, {true, false, false, false, true},  {false, true, false, false, true},
      {false, false, true, false, true},   {false, false, false, true, false},
  };
  for (const Case& c : cases) {
    test::WrapperHost host(QStringLiteral("# A\n\nBody"));
    if (c.outline) host.wrapper.onOutlineChange = [](const QList<MarkdownOutlineItem>&) {};
    if (c.heading) host.wrapper.onCurrentHeadingChange = [](std::optional<int>) {};
    host.wrapper.configuration.showsHeadingFoldControls = c.foldControls;
    if (c.statistics) host.wrapper.onStatisticsChange = [](const MarkdownTextStatistics&) {};
    host.make();
    platform::Scheduler& scheduler = platform::Scheduler::instance();
    // Looked at straight after make, before the event loop gets a turn, so a scheduled report is
    // still pending.
    EXPECT_EQ(scheduler.isPending(host.coordinator.get(), QStringLiteral("reportOutline")), c.outlineScheduled);
    EXPECT_EQ(scheduler.isPending(host.coordinator.get(), QStringLiteral("reportStatistics")), c.statistics);
  }
}

TEST(NativeTextViewWrapperTest, TheEditorProxyIsBoundToTheNewCoordinator) {
  test::WrapperHost host(QStringLiteral("Find me"));
  auto proxy = std::make_shared<MarkdownEditorProxy>();
  host.wrapper.editorProxy = proxy;
  // Compared with the value before make, so the check is that building the editor binds the proxy
  // exactly once.
  const quint64 before = proxy->sourceBindingGeneration();
  host.make();
  EXPECT_EQ(proxy->coordinator(), host.coordinator.get());
  EXPECT_EQ(proxy->sourceBindingGeneration(), before + 1);
}

TEST(NativeTextViewWrapperTest, OnlyItsOwnWindowsActivationRedrawsTheEditor) {
  test::WrapperHost host(QStringLiteral("Text"));
  host.make();
  ASSERT_TRUE(host.show());
  QWidget other;
  other.resize(200, 100);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  // No caret blinks meanwhile.
  host.view().clearFocus();
  // Lets the paints caused by showing the windows and dropping the focus run out before counting
  // starts.
  testwait::run(50);

  struct PaintCounter : QObject {
    int paints = 0;
    // Returning false lets the event go on to the view, so counting does not stop the painting.
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  host.view().installEventFilter(&counter);
  QEvent activate(QEvent::WindowActivate);
  // The activation is sent straight to the widget, so the result does not depend on which window
  // the desktop has really activated.
  QApplication::sendEvent(&other, &activate);
  testwait::run(50);
  EXPECT_EQ(counter.paints, 0);
  QApplication::sendEvent(&host.window, &activate);
  testwait::run(50);
  EXPECT_GT(counter.paints, 0);
}

TEST(NativeTextViewWrapperTest, TypographyDiffersOnlyInWhatDecidesTheLook) {
  // Built afresh on every call, with a new highlighter each time. Two results therefore never
  // share a highlighter pointer, and the rows expected to be equal pass only if highlighters are
  // compared by their look.
  const auto base = [] {
    MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
    configuration.services.syntaxHighlighter = std::make_shared<WrapperHighlighter>(platform::Color::srgb(1, 0, 0));
    return configuration;
  };
  struct Case {
    const char* name;
    std::function<void(MarkdownEditorConfiguration&)> change;
    bool differs;
  };
  // The rows that should differ include a heading multiplier of 2.0000001 against the default 2.0,
  // so multipliers are compared exactly and not within a tolerance.
  const Case cases[] = {
      {"scrollers", [](auto& c) { c.scrollers = ScrollersPolicy::hidden(); }, false},
      {"insets", [](auto& c) { c.textInsets.vertical = 30; }, false},
      {"spelling", [](auto& c) { c.spellChecking.grammarChecking = false; }, false},
      {"completions", [](auto& c) { c.completions.insert(QStringLiteral("x"), {}); }, false},
      {"equal highlighter",
       [](auto& c) {
         c.services.syntaxHighlighter = std::make_shared<WrapperHighlighter>(platform::Color::srgb(1, 0, 0));
       },
       false},
      {"highlighter background",
       [](auto& c) {
         c.services.syntaxHighlighter = std::make_shared<WrapperHighlighter>(platform::Color::srgb(0, 0, 1));
       },
       true},
      {"heading multiplier", [](auto& c) { c.headings.fontMultipliers[0] = 2.0000001; }, true},
      {"link colour", [](auto& c) { c.theme.link = platform::Color::srgb(0.1, 0.2, 0.3); }, true},
      {"code block", [](auto& c) { c.codeBlock.cornerRadius += 1; }, true},
  };
  for (const Case& c : cases) {
    MarkdownEditorConfiguration next = base();
    c.change(next);
    // The second base() is untouched, so the row's own change is the one difference in settings
    // between the two sides.
    EXPECT_EQ(NativeTextViewWrapper::typographyDiffers(next, base()), c.differs) << c.name;
  }
}

// A shown editor whose typography the test changes as the host's update would.
class WrapperTypographyTest : public ::testing::Test {
 protected:
  // A further call replaces the host, and with it the view and coordinator; references taken from
  // the earlier one are then dead.
  void make(const QString& text) {
    host = std::make_unique<test::WrapperHost>(text);
    host->make();
  }
  // Starts from the live configuration, so a refresh sees one change: the first heading multiplier
  // becomes 3.0.
  MarkdownEditorConfiguration changedHeadings() const {
    MarkdownEditorConfiguration configuration = host->coordinator->configuration();
    configuration.headings.fontMultipliers[0] = 3.0;
    return configuration;
  }
  void refresh(const MarkdownEditorConfiguration& configuration, const QString& fontName, double size) {
    NativeTextViewWrapper::refreshTypography(configuration, fontName, size, host->view(), *host->coordinator);
  }
  std::unique_ptr<test::WrapperHost> host;
};

TEST_F(WrapperTypographyTest, ARefreshRestylesInPlaceAndKeepsTheSelection) {
  make(QStringLiteral("# Title\n\nBody text here."));
  ASSERT_TRUE(host->show());
  NativeTextView& view = host->view();
  NativeTextViewCoordinator& coordinator = *host->coordinator;
  // Styles the whole text first, so that the heading already has its own font when it is measured.
  coordinator.restyleDocument({Range(0, view.string().size())}, std::nullopt);
  // Offset 3 is the "i" of "Title", past the "# " marker, so this reads the heading's text and not
  // its marker.
  const qreal headingBefore = wrapperFontSize(view.textStorage().attribute(AttrKey::font, 3));
  view.setSelectedRange(Range(10, 4));
  // The link attributes and the base font are spoiled on purpose. If the refresh skipped them
  // because name and size are unchanged, the comparisons further down would fail.
  view.setLinkTextAttributes({});
  view.baseFont = QFont();
  const std::size_t requests = coordinator.restyleRequests.size();

  refresh(changedHeadings(), coordinator.fontName, coordinator.fontSize);
  const qreal headingAfter = wrapperFontSize(view.textStorage().attribute(AttrKey::font, 3));
  // The multiplier went from 2.0 to 3.0, and 3.0 / 2.0 is 1.5.
  EXPECT_NEAR(headingAfter / headingBefore, 1.5, 0.01);
  EXPECT_EQ(view.selectedRange(), Range(10, 4));
  EXPECT_EQ(coordinator.configuration().headings.fontMultipliers[0], 3.0);
  EXPECT_EQ(view.configuration().headings.fontMultipliers[0], 3.0);
  // Same font name and size: the base font and the link attributes are set again all the same.
  EXPECT_EQ(view.baseFont,
            baseParagraphStyle(coordinator.fontName, coordinator.fontSize, coordinator.configuration()).first);
  EXPECT_EQ(view.linkTextAttributes(), NativeTextViewWrapper::makeLinkTextAttributes(view.configuration().theme));
  // One request for the whole refresh; the rebuilding state must also be over by the time the call
  // returns.
  EXPECT_EQ(coordinator.restyleRequests.size(), requests + 1);
  EXPECT_FALSE(coordinator.isRebuildingDocument());
}

TEST_F(WrapperTypographyTest, ARefreshDuringACompositionChangesNothing) {
  make(QStringLiteral("Body"));
  NativeTextView& view = host->view();
  NativeTextViewCoordinator& coordinator = *host->coordinator;
  view.setSelectedRange(Range(4, 0));
  // Marked text is input still being composed. Restyling or reparsing under it could disturb the
  // input method, so the refresh has to leave everything as it was.
  view.setMarkedText(platform::AttributedString(QStringLiteral("ka")), Range(2, 0), Range::notFound());
  ASSERT_TRUE(view.hasMarkedText());
  const quint64 generation = coordinator.parseGeneration;
  // Font name, size and headings all differ from the current ones, so any part that slipped
  // through would show in the checks below.
  refresh(changedHeadings(), QStringLiteral("Other"), 30);
  EXPECT_EQ(coordinator.fontName, QStringLiteral("Body"));
  EXPECT_EQ(coordinator.fontSize, 14);
  EXPECT_EQ(coordinator.parseGeneration, generation);
  EXPECT_EQ(coordinator.configuration().headings.fontMultipliers[0], 2.0);
}

TEST_F(WrapperTypographyTest, LongTextsGoToDeferredStylingUnlessTheEditorFitsItsContent) {
  struct Case {
    qsizetype length;
    HeightBehavior behavior;
    bool deferred;
  };
  // The limit is inclusive: 100000 characters are still styled at once and 100001 are deferred. An
  // editor that fits its content does not defer even above the limit.
  const Case cases[] = {
      {100000, HeightBehavior::scrolls, false},
      {100001, HeightBehavior::scrolls, true},
      {100001, HeightBehavior::fitsContent, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    QString text;
    while (text.size() < c.length) text += QStringLiteral("Some words in a paragraph.\n\n");
    // The loop adds 28 characters at a time and overshoots, reaching 100016 for a wanted 100000;
    // the cut gives the exact length that a test of the limit needs.
    text.truncate(c.length);
    make(text);
    NativeTextViewCoordinator& coordinator = *host->coordinator;
    MarkdownEditorConfiguration configuration = coordinator.configuration();
    configuration.heightBehavior = c.behavior;
    host->view().setConfiguration(configuration);
    // Both counters are read after the setup, so the differences below belong to the refresh
    // alone.
    const quint64 generation = coordinator.parseGeneration;
    const std::size_t requests = coordinator.restyleRequests.size();
    refresh(changedHeadings(), coordinator.fontName, coordinator.fontSize);
    // One new parse takes place whether or not the styling is deferred.
    EXPECT_EQ(coordinator.parseGeneration, generation + 1);
    EXPECT_EQ(!coordinator.deferredStyle.isEmpty(), c.deferred);
    EXPECT_EQ(coordinator.isDeferredStylingScheduled, c.deferred);
    if (c.deferred) {
      // Only what the viewport lays out is styled at once; the rest waits for the slices.
      ASSERT_FALSE(coordinator.deferredStyle.isEmpty());
      // The waiting ranges must reach the end of the text, or its tail would keep the old look.
      EXPECT_EQ(coordinator.deferredStyle.ranges.back().end(), c.length);
    } else {
      EXPECT_EQ(coordinator.restyleRequests.size(), requests + 1);
    }
  }
}

TEST_F(WrapperTypographyTest, RawSourceModeGetsPlainBaseAttributesWithoutANewParse) {
  make(QStringLiteral("# Title\n\n**bold** text"));
  NativeTextViewCoordinator& coordinator = *host->coordinator;
  NativeTextView& view = host->view();
  // Gives the text its Markdown styling first, so that there is something for the raw mode to
  // strip.
  coordinator.restyleDocument({Range(0, view.string().size())}, std::nullopt);
  MarkdownEditorConfiguration raw = coordinator.configuration();
  raw.rawSourceMode = true;
  // Raw mode is switched on before the generation is read, so the check that follows concerns the
  // refresh and not this call.
  coordinator.setConfiguration(raw);
  const quint64 generation = coordinator.parseGeneration;
  refresh(raw, coordinator.fontName, coordinator.fontSize);
  EXPECT_EQ(coordinator.parseGeneration, generation);
  // Offset 0 is the heading's marker, 12 lies inside "bold", and the last character is ordinary
  // text. Equal attributes at all three, and for typing, mean that neither heading nor bold
  // styling is left there.
  const platform::AttributeDict first = view.textStorage().attributesAt(0);
  EXPECT_EQ(view.textStorage().attributesAt(view.string().size() - 1), first);
  EXPECT_EQ(view.textStorage().attributesAt(12), first);
  EXPECT_EQ(view.typingAttributes(), first);
}

// A long note's text goes in with the base attributes, so the first rebuild
// estimates only the styled start again: the heights come out as a whole
// new estimate gives them, in the index and in the layout.
TEST(NativeTextViewWrapperTest, ALongNotesFirstRebuildEstimatesOnlyItsStyledStartAgain) {
  // Headings all through the styled start, far below the first screen.
  QString text;
  for (int i = 0; i < 400; ++i) text += QStringLiteral("## Heading %1\n\nA paragraph.\n\n").arg(i);
  // The paragraphs after the headings make the note long enough that its first rebuild leaves
  // styling to be deferred.
  test::WrapperHost host(text + wrapperLongText(12000));
  host.wrapper.configuration.readingWidth = std::nullopt;
  host.make();
  ASSERT_TRUE(host.show());
  NativeTextView& view = host.view();
  const auto [font, style] =
      baseParagraphStyle(host.wrapper.fontName, host.wrapper.fontSize, host.wrapper.configuration);
  const platform::AttributeDict base = baseAttributes(font, style, host.wrapper.configuration.theme);
  Range plain;
  // The lookup also reports how far the attributes at 0 extend. A run over the whole text shows
  // that nothing has been styled yet.
  EXPECT_EQ(view.textStorage().attributedString().attributesAt(0, &plain), base);
  EXPECT_EQ(plain, Range(0, view.string().size()));

  ViewportLayout& viewport = view.viewportLayout();
  // A copy, so the update cannot change it. The same goes for the heights and the measured flags
  // taken after the update.
  const std::vector<qreal> before = viewport.index.heights;
  host.update();
  // Without deferred ranges the whole text would have been styled, and there would be no partial
  // estimate to compare.
  ASSERT_FALSE(host.coordinator->deferredStyle.isEmpty());
  const std::vector<qreal> heights = viewport.index.heights;
  const std::vector<bool> measured = viewport.index.isMeasured;
  const qreal used = view.layoutManager().usedHeight();
  EXPECT_NE(heights.front(), before.front()) << "the heading is estimated again";

  // Estimates everything anew, which gives the reference for the heights saved above.
  viewport.rebuildHeightIndex();
  ASSERT_EQ(viewport.index.heights.size(), heights.size());
  qsizetype differing = 0;
  // Entries already measured are left out, since a real height may rightly differ from an
  // estimate; among the others even the smallest difference counts.
  for (size_t k = 0; k < heights.size(); ++k) differing += !measured[k] && heights[k] != viewport.index.heights[k];
  EXPECT_EQ(differing, 0);
  EXPECT_DOUBLE_EQ(view.layoutManager().usedHeight(), used);
}

// The first parse of a note hands its fenced code's languages over, each
// once, before any of that code is highlighted; later parses do not.
TEST(NativeTextViewWrapperTest, TheFirstParseHandsTheCodeLanguagesToTheHighlighter) {
  // The fences name c, Rust, c and nothing, followed by an indented block. What is handed over is
  // c and Rust: in order of first appearance, with the spelling kept, the repeat dropped, and no
  // entry for code without a language.
  test::WrapperHost host(
      QStringLiteral("Intro\n\n```c\nint a;\n```\n\n```Rust\nfn f() {}\n```\n\n```c\nint b;\n```\n\n"
                     "```\nplain\n```\n\n    indented\n"));
  const auto highlighter = std::make_shared<PreparingHighlighter>();
  host.wrapper.configuration.services.syntaxHighlighter = highlighter;
  host.make();
  ASSERT_TRUE(host.show());
  ASSERT_EQ(highlighter->handed.size(), 1);
  EXPECT_EQ(highlighter->handed.front(), (QStringList{QStringLiteral("c"), QStringLiteral("Rust")}));
  // The edit changes the text, and the turn and the update let the editor deal with it; the count
  // must stay at 1.
  static_cast<platform::TextView&>(host.view()).insertText(QStringLiteral("x"), Range(0, 0));
  testwait::turn();
  host.update();
  EXPECT_EQ(highlighter->handed.size(), 1);
}

TEST(NativeTextViewWrapperTest, DismantlingPersistsTheScrollOffsetOnlyWhenItShould) {
  struct Case {
    const char* name;
    bool documentId;
    bool restorePending;
    bool persisted;
  };
  const Case cases[] = {
      {"settled document", true, false, true},
      {"restore pending", true, true, false},
      {"no document id", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WrapperHost host(wrapperLongText(200));
    std::vector<std::pair<QString, double>> persisted;
    host.wrapper.onPersistScrollOffset = [&](const QString& id, double offset) { persisted.push_back({id, offset}); };
    host.make();
    ASSERT_TRUE(host.show());
    NativeTextViewCoordinator& coordinator = *host.coordinator;
    // A restore still pending means that the present offset is not yet the reader's own, and
    // saving it would overwrite the stored one. The settled row therefore ends the restore by
    // hand.
    if (!c.restorePending) coordinator.pendingScrollRestoreDocumentId.reset();
    if (!c.documentId) coordinator.setDocumentId(std::nullopt);
    host.scroll->scrollToPoint(QPointF(0, 120));
    // Set so that dismantling has a waiting refresh to drop; left in place, it could run for an
    // editor that is gone.
    host.view().pendingTypographyRefresh = [] {};
    NativeTextViewWrapper::dismantleNSView(host.scroll, &coordinator);
    EXPECT_TRUE(coordinator.viewObservers.empty());
    EXPECT_FALSE(host.view().pendingTypographyRefresh);
    if (c.persisted) {
      // Saved once, under the document's id and with the offset of 120 that was scrolled to.
      EXPECT_EQ(persisted, (std::vector<std::pair<QString, double>>{{QStringLiteral("doc-1"), 120.0}}));
    } else {
      EXPECT_TRUE(persisted.empty());
    }
  }
}

}  // namespace
}  // namespace nv
