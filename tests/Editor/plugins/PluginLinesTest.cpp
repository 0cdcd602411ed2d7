// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "Editor/plugins/PluginLines.h"

namespace nv {
namespace {

QStringList lines(const QString& text) {
  QStringList out;
  for (QStringView line : nonEmptyPluginLines(text)) out.append(line.toString());
  return out;
}

TEST(PluginLinesTest, SplitsAtEveryLineBreakAndDropsEmptyPieces) {
  EXPECT_EQ(lines(QStringLiteral("a\nb\rc\r\nd")), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(lines(QString::fromUtf16(u"a\u000Bb\u000Cc\u0085d\u2028e\u2029f")),
            (QStringList{"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(lines(QStringLiteral("\n\n a \r\n\r\n")), (QStringList{" a "}));
  EXPECT_TRUE(lines(QString()).isEmpty());
}

TEST(PluginLinesTest, UsableTextHasOneToSixteenLinesAndAtMost4096Bytes) {
  EXPECT_FALSE(isUsablePluginText(u""));
  EXPECT_FALSE(isUsablePluginText(u"\n\r\n"));
  EXPECT_TRUE(isUsablePluginText(u"Hello\nWorld"));
  QString sixteen, seventeen;
  for (int i = 0; i < 16; ++i) sixteen += QStringLiteral("x\n\n");
  seventeen = sixteen + QStringLiteral("y");
  EXPECT_TRUE(isUsablePluginText(sixteen));
  EXPECT_FALSE(isUsablePluginText(seventeen));
  EXPECT_TRUE(isUsablePluginText(QString(2048, QChar(0xE9))));  // 4096 bytes
  EXPECT_FALSE(isUsablePluginText(QString(2048, QChar(0xE9)) + u'a'));
}

}  // namespace
}  // namespace nv
