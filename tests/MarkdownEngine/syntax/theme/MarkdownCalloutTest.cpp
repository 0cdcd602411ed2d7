// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/theme/MarkdownCallout.h"

namespace nv {

// The three arrays run parallel to callout::allCases(), so reordering the kinds means reordering
// them as well. Looking up a raw value is exact: "Note" finds nothing here, although a header may
// spell its kind in any case.
TEST(MarkdownCallout, RawValuesTitlesAndColours) {
  const char* raws[] = {"note", "tip", "important", "warning", "caution"};
  const char* titles[] = {"Note", "Tip", "Important", "Warning", "Caution"};
  const char* colours[] = {"#0969da", "#1a7f37", "#8250df", "#9a6700", "#cf222e"};
  for (size_t i = 0; i < 5; ++i) {
    const MarkdownCallout kind = callout::allCases()[i];
    EXPECT_EQ(callout::rawValue(kind), raws[i]);
    EXPECT_EQ(callout::fromRawValue(QString::fromLatin1(raws[i])), kind);
    EXPECT_EQ(callout::title(kind), titles[i]);
    EXPECT_EQ(callout::cssColor(kind), colours[i]);
  }
  EXPECT_EQ(callout::fromRawValue(u"Note"), std::nullopt);
  EXPECT_EQ(callout::fromRawValue(u""), std::nullopt);
}

TEST(MarkdownCallout, Header) {
  struct Case {
    const char16_t* line;
    std::optional<MarkdownCallout> kind;
    const char16_t* title;
  };
  // The kind is matched without regard to case. White space around the title is trimmed, including
  // the no-break space U+00A0 and the em space U+2003, but a line feed at the end stays in the
  // title. A well-formed marker with an unknown word, such as "[!custom]", is no header.
  const Case cases[] = {
      {u"[!Warning] Title", MarkdownCallout::warning, u"Title"},
      {u"[!NOTE]", MarkdownCallout::note, u""},
      {u"[!tip]   Title here  ", MarkdownCallout::tip, u"Title here"},
      {u"[!tip]\u00a0\tTitle\u2003", MarkdownCallout::tip, u"Title"},
      {u"[!note] Title\n", MarkdownCallout::note, u"Title\n"},
      {u"[!x]", std::nullopt, nullptr},      // not a kind
      {u"[!]", std::nullopt, nullptr},       // fewer than 4 units
      {u"[!note", std::nullopt, nullptr},    // the letters reach the end
      {u"[! note]", std::nullopt, nullptr},  // no letter after "!"
      {u"[!custom] T", std::nullopt, nullptr},
      {u" [!note]", std::nullopt, nullptr},           // not at the start
      {u"[!no\U0001D41Ete]", std::nullopt, nullptr},  // a surrogate ends the letters
      {u"[!note2]", std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    const auto header = calloutHeader(QStringView(c.line));
    const QString line = QString::fromUtf16(c.line);
    if (!c.kind) {
      EXPECT_FALSE(header) << line.toStdString();
      // A rejected line has no header to dereference, and its title in the table is null.
      continue;
    }
    // ASSERT leaves the test on failure, so the lines below never dereference an empty optional.
    ASSERT_TRUE(header) << line.toStdString();
    EXPECT_EQ(header->first, *c.kind) << line.toStdString();
    EXPECT_EQ(header->second, QString::fromUtf16(c.title)) << line.toStdString();
  }
}

TEST(MarkdownCallout, ColoursAndSymbols) {
  using platform::SystemColor;
  // These are system colours, separate from the fixed hex values that cssColor gives; both tables
  // follow the order of allCases().
  const SystemColor colours[] = {SystemColor::systemBlue, SystemColor::systemGreen, SystemColor::systemPurple,
                                 SystemColor::systemOrange, SystemColor::systemRed};
  const char* symbols[] = {"info.circle", "lightbulb", "exclamationmark.bubble", "exclamationmark.triangle",
                           "exclamationmark.octagon"};
  for (size_t i = 0; i < 5; ++i) {
    const MarkdownCallout kind = callout::allCases()[i];
    EXPECT_EQ(callout::color(kind), platform::Color::system(colours[i]));
    EXPECT_EQ(callout::symbolName(kind), symbols[i]);
  }
}

TEST(MarkdownCallout, HeaderPartsInsideALine) {
  const QString line = QStringLiteral("> [!Tip] rest");
  const auto header = parseCalloutHeader(line, 2, line.size());
  ASSERT_TRUE(header);
  // The ranges count from the start of the line, not from the start offset 2: "[!" is at 2 and 3,
  // "Tip" at 4 to 6 and "]" at 7.
  EXPECT_EQ(*header,
            (CalloutHeader{MarkdownCallout::tip, platform::Range(2, 2), platform::Range(4, 3), platform::Range(7, 1)}));
  EXPECT_FALSE(parseCalloutHeader(line, 0, line.size()));  // nothing may precede "[!"
  EXPECT_FALSE(parseCalloutHeader(line, 2, 7));            // the end cuts off "]"
  // The end is exclusive, so 8 just takes in the "]" at 7, and nothing has to follow it.
  EXPECT_TRUE(parseCalloutHeader(line, 2, 8));
}

}  // namespace nv
