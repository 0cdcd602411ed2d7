// SPDX-License-Identifier: GPL-3.0-or-later
// Markdown links and bare web addresses, as the restyle writes them into a
// shown view, and the chunks bare-address detection searches.
#include <gtest/gtest.h>

#include <QUrl>

#include "MarkdownEngine/styling/BareURLs.h"
#include "MarkdownEngine/styling/LinkStyling.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "tests/support/RestyleFixture.h"

namespace nv {
namespace {

using platform::AttrKey;
using platform::Color;
using platform::Range;

TEST(LinkURL, KeepsSchemesAndPrefixesTheRest) {
  const struct {
    const char16_t* destination;
    const char* url;  // nullptr: no URL
  } cases[] = {
      {u"example", "https://example"},
      {u"example.com:8080/x", "https://example.com:8080/x"},
      {u"localhost:3000", "https://localhost:3000"},
      {u"mailto:ann@example.org", "mailto:ann@example.org"},
      {u"tel:+15551234", "tel:+15551234"},
      {u"https://example.org/a?b=c", "https://example.org/a?b=c"},
      {u"ftp://files.example/x", "ftp://files.example/x"},
      {u"notes/today.md", "https://notes/today.md"},
      // Relative references that make no host name stay relative.
      {u"../notes/today.md", "../notes/today.md"},
      {u"./today.md#Plan", "./today.md#Plan"},
      {u"has space", nullptr},
      {u"../has space.md", nullptr},
      {u"https://example.org/a b", nullptr},
      // In angle brackets, spaces and the like are escaped.
      {u"<../has space.md>", "../has space.md"},
      {u" <https://example.org/a b(1)> ", "https://example.org/a b(1)"},
  };
  for (const auto& c : cases) {
    const std::optional<QUrl> url = MarkdownASTStyler::linkURL(c.destination);
    if (!c.url) {
      // A row without a URL must give nullopt, not an empty or invalid QUrl.
      EXPECT_FALSE(url.has_value()) << QString::fromUtf16(c.destination).toStdString();
      continue;
    }
    ASSERT_TRUE(url.has_value()) << QString::fromUtf16(c.destination).toStdString();
    // By default toString shows an escaped space as a plain one, which is why the expected text
    // for the bracketed address has a space in it.
    EXPECT_EQ(url->toString(), QString::fromLatin1(c.url));
  }
}

class LinkStyling : public test::RestyleTest {
 protected:
  // The theme's link colour at another opacity, to compare with the underline and with the text of
  // an active link.
  Color faded(double alpha) const { return configuration.theme.link.withAlphaComponent(alpha); }
};

TEST_F(LinkStyling, ALinkAwayFromTheCaretIsAnUnderlinedLinkWithItsSyntaxHidden) {
  const QString text = QStringLiteral("see [the text](example.org/p) end\n\nz");
  // The caret goes to the end of the last paragraph, apart from the link by a blank line, so the
  // link counts as inactive.
  restyle(text, text.size());
  // Units 5 to 12 are "the text"; the bracket before it is at 4 and the one after it at 13.
  for (qsizetype i = 5; i < 13; ++i) {
    EXPECT_EQ(at(i).value(AttrKey::link).toUrl(), QUrl(QStringLiteral("https://example.org/p"))) << i;
    EXPECT_EQ(at(i).get<int>(AttrKey::underlineStyle), 1);
    EXPECT_EQ(at(i).get<Color>(AttrKey::underlineColor), faded(configuration.link.underlineAlpha));
    EXPECT_EQ(colorAt(i), configuration.theme.link);
    EXPECT_EQ(at(i).get<int>(AttrKey::spellingState), 0);
  }
  // The brackets and parentheses, with 20 as a sample from within the destination, which runs from
  // 15 to 27.
  for (qsizetype i : {4, 13, 14, 20, 28}) EXPECT_TRUE(hiddenAt(i)) << i;
  // The space right after the closing parenthesis shows that the link does not run on.
  EXPECT_FALSE(at(29).contains(AttrKey::link));
  EXPECT_FALSE(hiddenAt(30));
}

TEST_F(LinkStyling, WithTheCaretInsideTheLinkIsPlainFadedTextAndItsDestinationMuted) {
  const QString text = QStringLiteral("see [the text](example.org/p) end\n\nz");
  // Unit 8 lies within "the text", so the whole link turns into editable source: nothing to click,
  // no underline, and its syntax in view.
  restyle(text, 8);
  for (qsizetype i = 5; i < 13; ++i) {
    EXPECT_FALSE(at(i).contains(AttrKey::link)) << i;
    EXPECT_FALSE(at(i).contains(AttrKey::underlineStyle)) << i;
    EXPECT_EQ(colorAt(i), faded(configuration.link.activeLinkAlpha)) << i;
  }
  // The destination is muted like the markers around it, while the link text keeps a faded link
  // colour, so the two can be told apart.
  for (qsizetype i = 15; i < 28; ++i) EXPECT_EQ(colorAt(i), configuration.theme.mutedText) << i;
  for (qsizetype i : {4, 13, 14, 28}) EXPECT_EQ(colorAt(i), configuration.theme.mutedText) << i;
}

TEST_F(LinkStyling, MailAddressesStayMailLinks) {
  const QString text = QStringLiteral("[Ann](mailto:ann@example.org)\n\nz");
  restyle(text, text.size());
  EXPECT_EQ(at(1).value(AttrKey::link).toUrl(), QUrl(QStringLiteral("mailto:ann@example.org")));
}

TEST_F(LinkStyling, BareAddressesLinkButNotInsideCodeOrLinks) {
  const QString text =
      QStringLiteral("Go to https://bare.example/x now, `https://code.example/y` or [z](https://dest.example/q).\n\nz");
  // A caret of -1 lies before the first unit and so inside none of the spans, which keeps the link
  // at the end inactive.
  restyle(text, -1);
  const qsizetype bare = text.indexOf(u"https://bare");
  // Each of the three addresses is 22 units long, so the same length serves all the loops below.
  for (qsizetype i = bare; i < bare + 22; ++i)
    EXPECT_EQ(at(i).value(AttrKey::link).toUrl(), QUrl(QStringLiteral("https://bare.example/x"))) << i;
  EXPECT_FALSE(at(bare - 1).contains(AttrKey::link));
  EXPECT_FALSE(at(bare + 22).contains(AttrKey::link));
  // Bare addresses get nothing but the link.
  EXPECT_FALSE(at(bare).contains(AttrKey::underlineStyle));
  const qsizetype code = text.indexOf(u"https://code");
  for (qsizetype i = code; i < code + 22; ++i) EXPECT_FALSE(at(i).contains(AttrKey::link)) << i;
  const qsizetype dest = text.indexOf(u"https://dest");
  // The destination looks like a bare address but belongs to the link, so it must not become a
  // second link of its own.
  for (qsizetype i = dest; i < dest + 22; ++i) EXPECT_FALSE(at(i).contains(AttrKey::link)) << i;
  // Three units before the destination is the "z", with "](" in between.
  EXPECT_EQ(at(dest - 3).value(AttrKey::link).toUrl(), QUrl(QStringLiteral("https://dest.example/q")));
}

TEST_F(LinkStyling, ADestinationThatMakesNoURLLeavesTheTextPlainButHidesTheMarkers) {
  const QString text = QStringLiteral("a [b](c d) e\n\nz");
  restyle(text, text.size());
  EXPECT_FALSE(at(3).contains(AttrKey::link));
  EXPECT_NE(colorAt(3), configuration.theme.link);
  // Hiding the syntax does not depend on the URL: the markers at 2, 4, 5 and 9 vanish although "c
  // d" gives none.
  for (qsizetype i : {2, 4, 5, 9}) EXPECT_TRUE(hiddenAt(i)) << i;
}

// Lines with an address each, `length` units in all.
QString addressLines(qsizetype length) {
  // Each line has one address to find and one in backticks to skip. The number makes the addresses
  // differ, so a run with the wrong position or link shows up.
  QString text;
  for (int n = 0; text.size() < length; ++n)
    text += QStringLiteral("Line %1 with https://site%1.example/page and `https://code%1.example` ok.\n").arg(n);
  // The cut may fall anywhere, even in the middle of an address or between two backticks.
  text.truncate(length);
  return text;
}

// Runs the bare-address search alone, without a parser or a view. The code ranges it has to skip
// are found here by pairing backticks from left to right.
AttributeRuns bareURLRuns(const QString& text) {
  MarkdownASTStyler::Ctx ctx;
  ctx.ns = text;
  AttributeRuns runs;
  std::vector<Range> code;
  for (qsizetype open = text.indexOf(u'`'); open >= 0;) {
    const qsizetype close = text.indexOf(u'`', open + 1);
    // A backtick left open, as a truncated text may have, makes no code range.
    if (close < 0) break;
    // The range takes in both backticks, hence the 1 added to the closing position.
    code.emplace_back(open, close + 1 - open);
    open = text.indexOf(u'`', close + 1);
  }
  MarkdownASTStyler::styleBareURLs(ctx, code, {}, runs);
  return runs;
}

TEST(BareURLs, LongTextsSearchedInParallelGiveTheSameRunsAsOnOneThread) {
  const QString parallel = addressLines(70000);
  const QString serial = parallel.left(60000);
  // The serial text is the start of the parallel one, so its runs must come first, in the same
  // order and at the same positions.
  ASSERT_GT(parallel.size(), MarkdownASTStyler::bareURLParallelLength);
  // The two lengths must stay on either side of the limit; if it moves, these checks fail rather
  // than let both texts take the same path.
  ASSERT_LT(serial.size(), MarkdownASTStyler::bareURLParallelLength);
  const AttributeRuns many = bareURLRuns(parallel);
  const AttributeRuns few = bareURLRuns(serial);
  // The 60000 units hold about 780 lines with one address to find in each, so a search that finds
  // little cannot pass.
  ASSERT_GT(few.size(), 500u);
  ASSERT_GE(many.size(), few.size());
  // The shorter text may cut its last address short.
  for (size_t i = 0; i + 1 < few.size(); ++i) ASSERT_EQ(few[i], many[i]) << i;
  // This also covers the runs beyond the shorter text. A position counted from the start of a
  // chunk instead of the text would pick out other words here.
  for (const AttributeRun& run : many) {
    const QString address = parallel.mid(run.range.location, run.range.length);
    EXPECT_TRUE(address.startsWith(u"https://site")) << address.toStdString();
    EXPECT_EQ(run.attributes.value(AttrKey::link).toUrl(), QUrl(address));
  }
}

TEST(BareURLs, ChunksEndAfterLineBreaksAndKeepLongLinesWhole) {
  // The texts are built from the limit itself, so the test holds when its value changes.
  const qsizetype limit = MarkdownASTStyler::bareURLChunkLength;
  const QString longLine = QString(limit + 500, u'x') + u'\n';
  const QString text =
      QString(100, u'a') + u'\n' + longLine + QString(limit - 10, u'b') + u'\n' + QStringLiteral("tail");
  const std::vector<Range> chunks = MarkdownASTStyler::bareURLChunks(text, Range(0, text.size()));
  // The first line and the long one cannot be cut inside the long line.
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0], Range(0, 101));
  // This chunk is longer than the limit, by 501 units with the line feed, because a line is never
  // split.
  EXPECT_EQ(chunks[1], Range(101, longLine.size()));
  // The rest is limit - 5 units long, with its own line feed and "tail", and so fits into one
  // chunk.
  EXPECT_EQ(chunks[2], Range(101 + longLine.size(), text.size() - 101 - longLine.size()));

  // An address across the chunk limit is found whole.
  const QString address = QStringLiteral("https://across.example/path");
  // The address starts 5 units before the limit on a line with no earlier break, so a cut at the
  // limit would leave only "https" in the first chunk.
  const QString around = QString(limit - 5, u' ') + address + QStringLiteral("\nmore");
  const AttributeRuns runs = bareURLRuns(around);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].range, Range(limit - 5, address.size()));

  // A scope is cut from its own start.
  EXPECT_EQ(MarkdownASTStyler::bareURLChunks(text, Range(50, 40)), std::vector<Range>{Range(50, 40)});
}

}  // namespace
}  // namespace nv
