// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>

#include "Platform/text/UnicodeScalars.h"

namespace tu = nv::platform::textutil;

namespace {

QString utf16(const char16_t* s) { return QString::fromUtf16(s); }

}  // namespace

TEST(UnicodeScalars, CountsBytesAndScalarsNotUnits) {
  struct Case {
    QString text;
    qsizetype bytes;
    qsizetype scalars;
  };
  const QString loneHigh = QString(QChar(0xD83D)) + u'x';
  // A high surrogate before a pair, and a low one before a high one at the end.
  const QString highThenPair = QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00);
  const QString lowThenHigh = QString(QChar(0xDE00)) + QChar(0xD83D);
  for (const Case& c :
       {Case{utf16(u""), 0, 0}, Case{utf16(u"a\u00E9\u20AC"), 6, 3}, Case{utf16(u"\U0001F600!"), 5, 2},
        Case{loneHigh, 4, 2}, Case{highThenPair, 7, 2}, Case{lowThenHigh, 6, 2}}) {  // a lone surrogate as U+FFFD
    EXPECT_EQ(tu::utf8Length(c.text), c.bytes) << c.text.toStdString();
    EXPECT_EQ(tu::scalarCount(c.text), c.scalars);
  }
}

TEST(UnicodeScalars, ControlAndFormatScalarsAreRemovedWhole) {
  EXPECT_TRUE(tu::isCcOrCf(0x00));
  EXPECT_TRUE(tu::isCcOrCf(0x7F));
  EXPECT_TRUE(tu::isCcOrCf(0x200B));   // zero width space
  EXPECT_TRUE(tu::isCcOrCf(0xFEFF));   // byte-order mark
  EXPECT_TRUE(tu::isCcOrCf(0xE0001));  // language tag, outside the basic plane
  EXPECT_FALSE(tu::isCcOrCf(U' '));
  EXPECT_FALSE(tu::isCcOrCf(0x1F600));
  EXPECT_EQ(tu::removeCcCf(utf16(u"a\tb\u200Bc\U000E0001\U0001F600\n")), utf16(u"abc\U0001F600"));
}

TEST(UnicodeScalars, BoundariesSplitNeitherSurrogatePairsNorCrLf) {
  const QString text = utf16(u"a\r\n\U0001F600\r");
  // a | CR | LF | high | low | CR
  const bool expected[] = {true, true, false, true, false, true, true};
  for (qsizetype offset = 0; offset <= text.size(); ++offset) EXPECT_EQ(tu::isBoundary(text, offset), expected[offset]);
  EXPECT_FALSE(tu::isBoundary(text, -1));
  EXPECT_FALSE(tu::isBoundary(text, text.size() + 1));
}
