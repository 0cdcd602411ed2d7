// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>

#include "Platform/text/UnitSearch.h"

using nv::platform::unitsearch::UnitSet;

namespace {

// The scalar answer the search must agree with.
qsizetype expectedFind(const UnitSet& set, const QString& text, qsizetype from) {
  while (from < text.size() && !set.contains(text[from].unicode())) ++from;
  return from;
}

}  // namespace

TEST(UnitSearch, FindsEveryPositionInWholeBlocksAndTheTail) {
  // Each wanted unit at every position of texts shorter and longer than one
  // block of eight, searched from every start: a hit in the last unit of a
  // block, the first of the next, or the tail after the last whole block.
  const UnitSet set{u'*', u'\n', char16_t(0x2028)};
  for (const char16_t wanted : {u'*', u'\n', char16_t(0x2028)}) {
    for (qsizetype length = 0; length <= 19; ++length) {
      for (qsizetype at = 0; at < length; ++at) {
        QString text(length, u'a');
        text[at] = QChar(wanted);
        const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
        for (qsizetype from = 0; from <= length; ++from) {
          EXPECT_EQ(set.find(units, from, length), expectedFind(set, text, from))
              << "length " << length << ", at " << at << ", from " << from;
        }
      }
    }
  }
}

TEST(UnitSearch, NeighboursOfWantedUnitsAndAFullSetDoNotMatch) {
  // Units one off a wanted one (also in the high byte) and the NUL unit are
  // passed over, in blocks and one by one; a ninth unit does not fit a set
  // of eight.
  UnitSet set{u'&', u'<', u'>', u'"', u'a', u'b', u'c', u'd'};
  EXPECT_FALSE(set.add(u'e'));
  const QString text = QStringLiteral("%';=?ef") + QChar(0x0126) + QChar(0x2028) + QChar(0) + QStringLiteral("xyz<");
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  EXPECT_EQ(set.find(units, 0, text.size()), text.size() - 1);
  EXPECT_EQ(set.find(units, 7, 11), 11);
  const UnitSet few{u'&'};
  EXPECT_EQ(few.find(units, 9, 12), 12);
  const QString shortText = QStringLiteral("x") + QChar(0) + QStringLiteral("y");
  EXPECT_EQ(few.find(reinterpret_cast<const char16_t*>(shortText.utf16()), 0, shortText.size()), shortText.size());
  EXPECT_EQ(UnitSet{}.find(units, 0, text.size()), text.size());
}
