// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Platform/layout/ParagraphTypesetter.h"
#include "Platform/text/TextAttachment.h"
#include "tests/support/LayoutTestSupport.h"

using namespace nv::platform;
using namespace nv::platform::test;

namespace {

std::shared_ptr<const TypesetParagraph> set(const AttributedString& text, TypesetOptions options = {}) {
  if (options.width == TypesetOptions().width) options.width = 600;
  return paragraphtypesetter::typeset(text, options);
}

TypesetOptions extraLine(const AttributeDict& attributes) {
  TypesetOptions options;
  options.extraLine = true;
  options.extraLineAttributes = attributes;
  return options;
}

TypesetOptions wrappedAt(qreal width, qreal padding = 0) {
  TypesetOptions options;
  options.width = width;
  options.padding = padding;
  return options;
}

qreal naturalHeight(qreal size = 16) {
  const QFontMetricsF fm(sans(size));
  return fm.ascent() + fm.descent();
}

}  // namespace

TEST(ParagraphTypesetter, LineHeightsFollowTheParagraphStyle) {
  const QFontMetricsF fm(sans());
  struct Case {
    const char* name;
    ParagraphStyle style;
    qreal height;
  };
  ParagraphStyle collapsed;
  collapsed.maximumLineHeight = 1;
  ParagraphStyle fixed;
  fixed.minimumLineHeight = fixed.maximumLineHeight = 30;
  ParagraphStyle multiple;
  multiple.lineHeightMultiple = 1.5;
  ParagraphStyle spaced;
  spaced.paragraphSpacingBefore = 7;
  spaced.paragraphSpacing = 11;
  const Case cases[] = {
      {"natural", ParagraphStyle(), naturalHeight()},
      {"collapsed", collapsed, 1.0},
      {"fixed", fixed, 30},
      {"multiple", multiple, naturalHeight() * 1.5},
      {"spaced", spaced, 7 + naturalHeight() + 11},
  };
  for (const Case& c : cases) {
    const auto p = set(AttributedString(QStringLiteral("Hello\n"), withStyle(body(), c.style)));
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(p->height, c.height, 1e-9);
    ASSERT_EQ(p->lines.size(), 1u);
    const TypesetLine& line = p->lines[0];
    // The baseline sits at line top + line height - descent.
    EXPECT_NEAR(line.baseline, line.typographicBounds.bottom() - fm.descent(), 1e-9);
    EXPECT_NEAR(line.typographicBounds.y(), c.style.paragraphSpacingBefore, 1e-9);
  }
}

TEST(ParagraphTypesetter, FixedHeightHoldsForEveryWrappedLine) {
  ParagraphStyle fixed;
  fixed.minimumLineHeight = fixed.maximumLineHeight = 20;
  fixed.lineSpacing = 3;
  const auto p =
      set(AttributedString(QString(40, u'x').append(u' ').append(QString(40, u'y')), withStyle(body(), fixed)),
          wrappedAt(300));
  ASSERT_GE(p->lines.size(), 2u);
  for (size_t i = 0; i < p->lines.size(); ++i) {
    EXPECT_DOUBLE_EQ(p->lines[i].typographicBounds.height(), 20);
    EXPECT_DOUBLE_EQ(p->lines[i].typographicBounds.y(), i * 23.0);
  }
  EXPECT_DOUBLE_EQ(p->height, p->lines.size() * 23.0 - 3);
}

TEST(ParagraphTypesetter, HiddenTextTakesNoRoomAndIsNeverHit) {
  // "ab**cd**ef" with the asterisks hidden is as wide as "abcdef".
  AttributedString text(QStringLiteral("ab**cd**ef"), body());
  text.addAttribute(AttrKey::zeroAdvance, true, Range(2, 2));
  text.addAttribute(AttrKey::zeroAdvance, true, Range(6, 2));
  const auto p = set(text);
  const auto plain = set(AttributedString(QStringLiteral("abcdef"), body()));
  EXPECT_NEAR(p->lines[0].typographicBounds.width(), plain->lines[0].typographicBounds.width(), 0.01);
  EXPECT_NEAR(p->height, naturalHeight(), 1e-9);  // no taller either
  const LineFragment line(p, 0);
  const qreal x2 = line.locationForCharacterAtIndex(2).x();
  EXPECT_EQ(line.locationForCharacterAtIndex(3).x(), x2);  // the caret steps through each unit
  EXPECT_EQ(line.locationForCharacterAtIndex(4).x(), x2);
  for (qreal dx : {-0.5, 0.0, 0.5}) EXPECT_NE(line.characterIndexForPoint(QPointF(x2 + dx, 0)), 3);
  // The same for CJK and emoji in the tiny font.
  AttributedString wide(QStringLiteral("a漢😀b"), body());
  wide.addAttribute(AttrKey::zeroAdvance, true, Range(1, 3));
  const auto ab = set(AttributedString(QStringLiteral("ab"), body()));
  EXPECT_NEAR(set(wide)->lines[0].typographicBounds.width(), ab->lines[0].typographicBounds.width(), 0.01);
}

TEST(ParagraphTypesetter, KernAddsExactAdvance) {
  const QFont font = sans();
  // An anchor of +120 advances by exactly 120 over its glyph.
  AttributedString anchor(QStringLiteral("a\u2060b"), body());
  anchor.addAttribute(AttrKey::kern, 120.0, Range(1, 1));
  anchor.addAttribute(AttrKey::font, paragraphtypesetter::markerFont(font), Range(1, 1));
  const LineFragment line(set(anchor), 0);
  EXPECT_NEAR(line.locationForCharacterAtIndex(2).x() - line.locationForCharacterAtIndex(1).x(), 120.0, 0.01);
  // A negative kern cancels a glyph: "x$y" is as wide as "xy".
  AttributedString cancelled(QStringLiteral("x$y"), body());
  cancelled.addAttribute(AttrKey::kern, -QFontMetricsF(font).horizontalAdvance(u'$'), Range(1, 1));
  EXPECT_NEAR(set(cancelled)->lines[0].typographicBounds.width(),
              set(AttributedString(QStringLiteral("xy"), body()))->lines[0].typographicBounds.width(), 0.01);
}

TEST(ParagraphTypesetter, TabStopsAndIndents) {
  ParagraphStyle style;
  style.tabStops.clear();
  for (int i = 1; i <= 24; ++i) style.tabStops.push_back({TextAlignment::left, 27.5 * i});
  const LineFragment tabs(set(AttributedString(QStringLiteral("a\tb\tc"), withStyle(body(), style))), 0);
  EXPECT_NEAR(tabs.locationForCharacterAtIndex(2).x(), 27.5, 0.01);
  EXPECT_NEAR(tabs.locationForCharacterAtIndex(4).x(), 55.0, 0.01);
  // Stops count from the line's start before the indent: a marker and a tab
  // reach the stop at the indent of the wrapped lines.
  style.firstLineHeadIndent = 10;
  const LineFragment indentedTab(set(AttributedString(QStringLiteral("a\tb"), withStyle(body(), style))), 0);
  EXPECT_NEAR(indentedTab.typographicBounds().x() + indentedTab.locationForCharacterAtIndex(2).x(), 27.5, 0.01);

  ParagraphStyle indented;
  indented.firstLineHeadIndent = 10;
  indented.headIndent = 30;
  indented.tailIndent = -50;
  const auto p =
      set(AttributedString(QString(60, u'w').replace(30, 1, u' '), withStyle(body(), indented)), wrappedAt(400, 5));
  ASSERT_GE(p->lines.size(), 2u);
  EXPECT_DOUBLE_EQ(p->lines[0].typographicBounds.x(), 15);
  EXPECT_DOUBLE_EQ(p->lines[1].typographicBounds.x(), 35);
  for (const TypesetLine& line : p->lines) EXPECT_LE(line.typographicBounds.right(), 400 - 5 - 50 + 0.01);
}

TEST(ParagraphTypesetter, TerminatorsAndTheExtraLine) {
  // CR LF: the last line holds both units.
  const auto crlf = set(AttributedString(QStringLiteral("ab\r\n"), body()));
  EXPECT_EQ(crlf->lines[0].characterRange, Range(0, 4));
  EXPECT_EQ(crlf->contentsLength, 2);
  // The extra line sits below the spacing and takes its own attributes' height.
  ParagraphStyle spaced;
  spaced.paragraphSpacing = 6;
  ParagraphStyle extraStyle;
  extraStyle.minimumLineHeight = 40;
  const auto p = set(AttributedString(QStringLiteral("ab\n"), withStyle(body(), spaced)),
                     extraLine(withStyle(body(), extraStyle)));
  ASSERT_EQ(p->lines.size(), 2u);
  EXPECT_TRUE(p->hasExtraLine());
  EXPECT_EQ(p->lines[1].characterRange, Range(3, 0));
  EXPECT_DOUBLE_EQ(p->lines[1].typographicBounds.y(), naturalHeight() + 6);
  EXPECT_DOUBLE_EQ(p->height, naturalHeight() + 6 + 40);
  // A paragraph of hidden text keeps its terminator's height.
  AttributedString hidden(QStringLiteral("**\n"), body());
  hidden.addAttribute(AttrKey::zeroAdvance, true, Range(0, 2));
  EXPECT_NEAR(set(hidden)->height, naturalHeight(), 1e-9);
  // A blank line has the terminator's font height and a non-empty range.
  const auto blank = set(AttributedString(QStringLiteral("\n"), body(24)));
  EXPECT_NEAR(blank->height, naturalHeight(24), 1e-9);
  EXPECT_EQ(blank->lines[0].characterRange, Range(0, 1));
}

TEST(ParagraphTypesetter, WrapModes) {
  const QString longWord = QString(30, u'm');
  ParagraphStyle charWrap;
  charWrap.lineBreakMode = LineBreakMode::charWrap;
  ParagraphStyle clip;
  clip.lineBreakMode = LineBreakMode::clip;
  const QString text = QStringLiteral("aa ") + longWord;
  const auto word = set(AttributedString(text, body()), wrappedAt(200));
  const auto chars = set(AttributedString(text, withStyle(body(), charWrap)), wrappedAt(200));
  const auto clipped = set(AttributedString(text, withStyle(body(), clip)), wrappedAt(200));
  EXPECT_EQ(word->lines[1].characterRange.location, 3);   // breaks before the word
  EXPECT_GT(chars->lines[1].characterRange.location, 3);  // fills the first line
  EXPECT_EQ(clipped->lines.size(), 1u);
  // A break inside a run with a negative kern still wraps at the word.
  AttributedString kerned(text, body());
  kerned.addAttribute(AttrKey::kern, -1.0, Range(0, text.size()));
  EXPECT_EQ(set(kerned, wrappedAt(200))->lines[1].characterRange.location, 3);
}

TEST(ParagraphTypesetter, CentredAnchorRoomIsCentred) {
  ParagraphStyle centred;
  centred.alignment = TextAlignment::center;
  AttributedString anchor(QStringLiteral("\u2060"), withStyle(body(), centred));
  anchor.addAttribute(AttrKey::font, paragraphtypesetter::markerFont(sans()), Range(0, 1));
  anchor.addAttribute(AttrKey::kern, 200.0, Range(0, 1));
  const auto p = set(anchor, wrappedAt(600));
  EXPECT_NEAR(p->lines[0].typographicBounds.x(), 200, 0.5);
  EXPECT_NEAR(p->lines[0].typographicBounds.width(), 200, 0.5);
}

TEST(ParagraphTypesetter, AttachmentReservesItsWidthAndRaisesTheLine) {
  auto attachment = std::make_shared<TextAttachment>();
  attachment->bounds = QRectF(0, -10, 50, 60);
  AttributedString text(QStringLiteral("a"), body());
  text.append(TextAttachment::attributedString(attachment, body()));
  text.append(AttributedString(QStringLiteral("b"), body()));
  const auto p = set(text);
  const LineFragment line(p, 0);
  EXPECT_NEAR(line.locationForCharacterAtIndex(2).x() - line.locationForCharacterAtIndex(1).x(), 50, 0.01);
  const QFontMetricsF fm(sans());
  EXPECT_NEAR(p->height, 50 + std::max(10.0, fm.descent()), 1e-9);
}

TEST(ParagraphTypesetter, AReleasedQtLayoutIsMadeAgainWithTheSameLines) {
  ParagraphStyle style;
  style.firstLineHeadIndent = 12;
  style.lineHeightMultiple = 1.5;
  const AttributedString text(QStringLiteral("Several words in a row that wrap onto more lines at this width\n"),
                              withStyle(body(), style));
  const auto paragraph = set(text, wrappedAt(150, 5));
  ASSERT_GT(paragraph->lines.size(), 2u);
  std::vector<qreal> caretXs, lineYs;
  for (const TypesetLine& line : paragraph->lines) {
    caretXs.push_back(paragraph->xForIndex(line, line.characterRange.location + 2));
    if (line.layoutLine >= 0) lineYs.push_back(paragraph->layout().lineAt(line.layoutLine).y());
  }
  // Many paragraphs typeset since: only the most recent keep their Qt layouts.
  std::vector<std::shared_ptr<const TypesetParagraph>> others;
  for (int i = 0; i < 600; ++i) others.push_back(set(AttributedString(QStringLiteral("other"), body())));
  EXPECT_FALSE(paragraph->holdsLayout());
  EXPECT_TRUE(others.back()->holdsLayout());
  for (size_t i = 0; i < paragraph->lines.size(); ++i) {
    const TypesetLine& line = paragraph->lines[i];
    EXPECT_DOUBLE_EQ(paragraph->xForIndex(line, line.characterRange.location + 2), caretXs[i]) << i;
    if (line.layoutLine >= 0) {
      EXPECT_DOUBLE_EQ(paragraph->layout().lineAt(line.layoutLine).y(), lineYs[i]) << i;
    }
  }
  EXPECT_TRUE(paragraph->holdsLayout());
}

TEST(ParagraphTypesetter, LongRunsWithoutABreakWrapWhereTheWordWrapWould) {
  // Lines broken anywhere in a long run end where Qt's own word wrap ends
  // them, also where a run ends at a space that is no break opportunity
  // ("( x") and where breaks are everywhere.
  const QString run = QString(1000, u'(');
  const QString texts[] = {
      QString(3000, u'('),
      run + QStringLiteral(" hello world ") + QString(700, u'x') + QStringLiteral(" end ") + run,
      QStringLiteral("bw(bt((m(zk(jlso((( ldu((%1 x").arg(QString(600, u'm')).repeated(4),
      QStringLiteral("日本語のテキスト").repeated(200),
      QStringLiteral("e\u0301").repeated(1500),
  };
  for (const QString& text : texts) {
    QTextLayout plain(text, sans());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    plain.setTextOption(option);
    std::vector<qsizetype> expected;
    plain.beginLayout();
    for (QTextLine line = plain.createLine(); line.isValid(); line = plain.createLine()) {
      line.setLineWidth(300);
      expected.push_back(line.textStart());
    }
    plain.endLayout();
    const auto paragraph = set(AttributedString(text, body()), wrappedAt(300));
    std::vector<qsizetype> starts;
    for (const TypesetLine& line : paragraph->lines) starts.push_back(line.characterRange.location);
    EXPECT_EQ(starts, expected) << text.left(30).toStdString();
  }
}

TEST(ParagraphTypesetter, HiddenMarkupKeepsAClosingMarkWithTheTextBeforeIt) {
  // Hidden emphasis markers, and backticks at a marker's size that only hold
  // the code's padding: "、" and "。" after them never start a line.
  const QString source = QStringLiteral(
      "いつもどおり入力してください。**太字**、*斜体*、`コード`、リスト、表などは仕上がりの見た目で表示されます。");
  AttributedString text(source, body());
  QFont tiny = sans(16);
  tiny.setPointSizeF(0.1);
  for (qsizetype i = 0; i < source.size(); ++i) {
    if (source[i] == u'*') text.addAttribute(AttrKey::zeroAdvance, true, Range(i, 1));
    if (source[i] == u'`') {
      text.addAttribute(AttrKey::font, QVariant::fromValue(tiny), Range(i, 1));
      text.addAttribute(AttrKey::kern, 4.0, Range(i, 1));
    }
  }
  const auto isMarkup = [&](qsizetype i) { return source[i] == u'*' || source[i] == u'`'; };
  int brokenNearMarkup = 0;
  for (int width = 60; width <= 420; ++width) {
    const auto p = set(text, wrappedAt(width));
    for (size_t i = 1; i < p->lines.size(); ++i) {
      qsizetype at = p->lines[i].characterRange.location;
      if (isMarkup(at)) ++brokenNearMarkup;
      while (at < source.size() && isMarkup(at)) ++at;
      ASSERT_LT(at, source.size());
      EXPECT_NE(source[at], u'、') << "width " << width << ", line " << i;
      EXPECT_NE(source[at], u'。') << "width " << width << ", line " << i;
    }
  }
  EXPECT_GT(brokenNearMarkup, 0) << "no line started at markup: the widths never reached it";
}

namespace {

// Words of a few lengths, spaced, `units` long: a line far longer than a screen.
QString longWords(qsizetype units) {
  const QString words = QStringLiteral("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod ");
  QString text;
  while (text.size() < units) text += words;
  text.truncate(units);
  return text;
}

// The lines tile the paragraph in order and stack without gaps, each piece
// starts a line after a space, and a caret placed at an index of any piece
// hit-tests back to it.
void expectWellPieced(const TypesetParagraph& p) {
  ASSERT_FALSE(p.lines.empty());
  qsizetype at = 0;
  for (size_t i = 0; i < p.lines.size(); ++i) {
    const TypesetLine& line = p.lines[i];
    ASSERT_EQ(line.characterRange.location, at) << "line " << i;
    at = line.characterRange.end();
    if (i > 0) ASSERT_NEAR(line.typographicBounds.y(), p.lines[i - 1].typographicBounds.bottom(), 1e-6) << i;
  }
  EXPECT_EQ(at, p.text.length());
  EXPECT_NEAR(p.height, p.lines.back().typographicBounds.bottom(), 1e-6);
  for (size_t k = 0; k < p.pieces.size(); ++k) {
    const TypesetPiece& piece = p.pieces[k];
    const TypesetLine& first = p.lines[size_t(piece.firstLine)];
    EXPECT_EQ(first.characterRange.location, piece.start) << "piece " << k;
    if (k > 0) {
      EXPECT_TRUE(p.text.string()[piece.start - 1].isSpace()) << "piece " << k;
    }
    for (const qsizetype index : {piece.start, piece.start + piece.length / 2, piece.start + piece.length - 1}) {
      const auto line = std::find_if(p.lines.begin(), p.lines.end(),
                                     [&](const TypesetLine& l) { return l.characterRange.contains(index); });
      ASSERT_NE(line, p.lines.end());
      const LineFragment fragment(p.shared_from_this(), int(line - p.lines.begin()));
      const QPointF caret = fragment.locationForCharacterAtIndex(index);
      EXPECT_EQ(fragment.characterIndexForPoint(QPointF(caret.x() + 0.5, caret.y())), index) << index;
    }
  }
}

}  // namespace

TEST(ParagraphTypesetter, ALongLineIsLaidOutInPiecesThatMeetAtLineStarts) {
  const auto p = set(AttributedString(longWords(60000), body()), wrappedAt(500));
  EXPECT_GT(p->pieces.size(), 4u);
  expectWellPieced(*p);
  // The first piece alone keeps the first line's indent: here there is none,
  // so every line starts at the left edge.
  for (const TypesetLine& line : p->lines) EXPECT_NEAR(line.typographicBounds.x(), 0, 1e-6);
}

TEST(ParagraphTypesetter, AnEditedLongLineKeepsThePiecesTheEditLeftAlone) {
  const QString text = longWords(60000);
  const auto old = set(AttributedString(text, body()), wrappedAt(500));
  ASSERT_GT(old->pieces.size(), 4u);
  const qsizetype middle = old->pieces[3].start + 100;
  struct Case {
    const char* name;
    Range replaced;  // in the old text
    QString with;
  };
  const Case cases[] = {
      {"typed at the end", Range(text.size(), 0), QStringLiteral("abc")},
      {"words typed in the middle", Range(middle, 0), longWords(3000)},
      {"a piece's start deleted", Range(old->pieces[2].start - 5, 10), QString()},
      {"most of the line deleted", Range(10, text.size() - 40), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttributedString edited(text, body());
    edited.replaceCharacters(c.replaced, c.with);
    const qsizetype delta = c.with.size() - c.replaced.length;
    const auto p = set(edited, wrappedAt(500));
    const auto reused =
        paragraphtypesetter::typeset(edited, old->options, {old, Range(c.replaced.location, c.with.size()), delta});
    expectWellPieced(*reused);
    // The pieces wholly before the change share their lines with the old layout.
    for (size_t k = 0; k < old->pieces.size() && old->pieces[k].range().end() < c.replaced.location; ++k) {
      ASSERT_LT(k, reused->pieces.size());
      EXPECT_EQ(reused->pieces[k].lines, old->pieces[k].lines) << k;
    }
    // Laid out anew, the text breaks where the kept pieces do, up to the change.
    ASSERT_GE(p->lines.size(), 1u);
    for (size_t i = 0; i < std::min(p->lines.size(), reused->lines.size()); ++i) {
      if (p->lines[i].characterRange.end() >= c.replaced.location) break;
      EXPECT_EQ(p->lines[i], reused->lines[i]) << i;
    }
    if (c.replaced.location == text.size()) EXPECT_EQ(reused->lines, p->lines);
    // So do those wholly after it, moved.
    if (c.replaced.end() + 20000 < text.size()) {
      EXPECT_EQ(reused->pieces.back().lines, old->pieces.back().lines);
      EXPECT_EQ(reused->pieces.back().start, old->pieces.back().start + delta);
    }
    // An earlier layout held by nothing but the reuse gives up its line
    // records to the new one, which comes out the same.
    auto only = set(AttributedString(text, body()), wrappedAt(500));
    const auto taken = paragraphtypesetter::typeset(
        edited, old->options, {std::move(only), Range(c.replaced.location, c.with.size()), delta});
    EXPECT_EQ(taken->lines, reused->lines);
    EXPECT_EQ(taken->height, reused->height);
    EXPECT_EQ(taken->glyphBounds, reused->glyphBounds);
    ASSERT_EQ(taken->pieces.size(), reused->pieces.size());
    for (size_t k = 0; k < taken->pieces.size(); ++k) {
      EXPECT_EQ(taken->pieces[k].start, reused->pieces[k].start) << k;
      EXPECT_EQ(taken->pieces[k].firstLine, reused->pieces[k].firstLine) << k;
    }
  }
}
