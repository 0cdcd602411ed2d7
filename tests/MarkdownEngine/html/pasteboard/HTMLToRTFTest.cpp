// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "MarkdownEngine/html/pasteboard/HTMLToRTF.h"
#include "tests/support/RTFText.h"

using nv::testing::bracesBalance;
using nv::testing::largestParameter;
using nv::testing::rtfText;

namespace {

// Checks the RTF made from rendered HTML. Layout is tested by reading the RTF back with rtfText
// and comparing plain text, while styles and indents are tested by looking for exact pieces of the
// raw output. Two further tests cover the numeric range of RTF parameters and the private-use
// markers in the HTML that stand for attached pictures.
QByteArray rtfOf(const QString& html, const std::vector<nv::CopiedFile>& attachments = {}) {
  return nv::htmlrtf::rtf(html, attachments);
}

}  // namespace

TEST(HTMLToRTF, LaysOutBlocksAsAReaderShowsThem) {
  const struct {
    const char* what;
    QString html;
    QString text;
  } cases[] = {
      {"white space collapses across elements", QStringLiteral("<h1>Title</h1>\n<p> a  <strong>b</strong>\n c </p>"),
       QStringLiteral("Title\na b c\n")},
      {"list markers by kind and depth",
       QStringLiteral("<ul>\n<li>one</li>\n<li>two\n<ul>\n<li>inner\n<ul><li>deep</li>"
                      "<li><ul><li>deeper</li></ul></li></ul></li>\n</ul>\n</li>\n"
                      "</ul>\n<ol start=\"3\">\n<li>x</li>\n<li>y</li>\n</ol>"),
       QStringLiteral(
           "\u2022\tone\n\u2022\ttwo\n\u25E6\tinner\n\u25AA\tdeep\n\u25AA\t\n\u2022\tdeeper\n3.\tx\n4.\ty\n")},
      {"paragraphs of a loose item", QStringLiteral("<ol><li><p>a</p><p>b</p></li></ol>"),
       QStringLiteral("1.\ta\nb\n")},
      {"table rows as tab-separated lines",
       QStringLiteral("<table><thead><tr><th>H1</th><th>H2</th></tr></thead><tbody>"
                      "<tr><td>a</td><td> b<br>c</td></tr></tbody></table><p>z</p>"),
       QStringLiteral("H1\tH2\na\tb\nc\nz\n")},
      {"code keeps its lines and spaces", QStringLiteral("<pre><code>one\n  two\n\nthree\n</code></pre><p>after</p>"),
       QStringLiteral("one\n  two\n\nthree\nafter\n")},
      {"links keep their text, hidden elements show nothing",
       QStringLiteral("<style>p{}</style><blockquote><p>see <a href=\"u\">the <em>page</em></a>.</p></blockquote>"),
       QStringLiteral("see the page.\n")},
      {"links inside links, an unclosed link, stray end tags",
       QStringLiteral("<p><a href=\"x\">a <a>b</a> <a href=\"y\">c</a></a></div></p><p><a href=\"z\">d"),
       QStringLiteral("a b c\nd\n")},
      {"comments and declarations", QStringLiteral("<!DOCTYPE html><p>a<!-- <p>b</p> -->c</p><p>d<!-- never closed"),
       QStringLiteral("ac\nd\n")},
      {"entities and controls", QStringLiteral("<p>a &amp; b&lt;c \u0000 d</p>"), QStringLiteral("a & b<c \u2400 d\n")},
  };
  for (const auto& entry : cases) {
    const QByteArray out = rtfOf(entry.html);
    EXPECT_TRUE(bracesBalance(out)) << entry.what << "\n" << out.constData();
    EXPECT_EQ(rtfText(out), entry.text) << entry.what;
  }
}

TEST(HTMLToRTF, IndentsQuotesAndListsAndStylesRuns) {
  const QByteArray out =
      rtfOf(QStringLiteral("<h2>T</h2><blockquote><p>q</p><ul><li>a<ul><li>b</li></ul></li></ul></blockquote>"
                           "<p><strong>s</strong><code>c</code><del>d</del><a href=\"https://x.org/\">l</a></p>"
                           "<pre><code>p</code></pre><table><tr><th>h</th></tr></table>"));
  const char* expected[] = {
      "\\pard\\sb240\\sa120 {\\b\\fs40 T}\\par",
      "\\pard\\sa120\\li720 {q}\\par",
      "\\pard\\fi-360\\li1080\\tx1080 \\u8226\\'3f\\tab {a}\\par",
      "\\pard\\fi-360\\li1440\\tx1440 \\u9702\\'3f\\tab {b}\\par",
      "{\\b s}{\\f1 c}{\\strike d}{\\field{\\*\\fldinst{HYPERLINK \"https://x.org/\"}}{\\fldrslt{\\ul l}}}\\par",
      "\\pard {\\f1 p}\\par",
      "\\pard {\\b h}\\par",
  };
  for (const char* piece : expected) EXPECT_TRUE(out.contains(piece)) << piece << "\n" << out.constData();
}

TEST(HTMLToRTF, DeepListsStayWithinTheParameterRange) {
  QString html;
  for (int level = 1; level <= 120; ++level) html += QStringLiteral("<ul><li>level%1").arg(level);
  for (int level = 1; level <= 120; ++level) html += QStringLiteral("</li></ul>");
  const QByteArray out = rtfOf(html);
  EXPECT_LE(largestParameter(out), 32767);
  // RTF parameters are signed 16-bit numbers. At 360 a level, level 91 reaches 32760 and level 92
  // would need 33120, so deeper items share the indent 32767.
  EXPECT_TRUE(out.contains("\\li32767\\tx32767 \\u8226\\'3f\\tab {level118}\\par")) << out.right(300).constData();
  const QString text = rtfText(out);
  // The tab before and the line break after keep "level1" from matching inside "level10".
  for (int level = 1; level <= 120; ++level) EXPECT_TRUE(text.contains(QStringLiteral("\tlevel%1\n").arg(level)));
}

TEST(HTMLToRTF, PicturesStandForTheirMarkers) {
  QImage red(2, 2, QImage::Format_RGB32);
  red.fill(Qt::red);
  nv::CopiedFile image{QStringLiteral("/a.png"), {}};
  // The buffer writes straight into image.data, so the PNG must be saved before the image is
  // passed on below.
  QBuffer buffer(&image.data);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(red.save(&buffer, "PNG"));
  const nv::CopiedFile broken{QStringLiteral("/b.png"), QByteArray("not an image")};
  const QByteArray out =
      rtfOf(QStringLiteral("<p>a \uE0000\uE040 b\uE0001\uE040c\uE0002\uE040 \uE000x \uE001\uE002\uE001\uE001</p>"
                           "<table><tr><td>\uE0000\uE040</td></tr></table>"),
            {image, broken});
  EXPECT_EQ(rtfText(out), QStringLiteral("a [picture] bc \uE000x \uE000\uE001\n[picture]\n"));
}
