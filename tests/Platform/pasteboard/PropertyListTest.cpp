// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Platform/pasteboard/PropertyList.h"
#include "tests/support/PropertyListReader.h"

using nv::platform::PropertyList;
namespace bplist = nv::platform::binarypropertylist;

// Checks the binary property list writer in two ways: one small dictionary is compared byte for
// byte, and larger values are written and read back by a separate test reader. The reader also
// exposes the trailer, which lets the tests check the chosen integer widths and the number of
// objects, things that equal values alone would not reveal.
TEST(BinaryPropertyList, SmallDictionaryHasTheExactLayout) {
  // The last 32 bytes are the trailer: six zero bytes, one byte each for the width of an offset
  // and of a reference, then three big-endian eight-byte numbers. These are the object count 3,
  // the root's index 0 and the table's start, hex 10 or 16.
  const QByteArray bytes =
      bplist::write(PropertyList::fromDictionary({{QStringLiteral("k"), PropertyList::fromData("ab")}}));
  // Dictionary, key, data; offsets 8, 11, 13; table at 16.
  const QByteArray expected = QByteArray("bplist00") + QByteArray::fromHex("d10102") + QByteArray::fromHex("516b") +
                              QByteArray::fromHex("426162") + QByteArray::fromHex("080b0d") +
                              QByteArray::fromHex(
                                  "000000000000"
                                  "0101") +
                              QByteArray::fromHex("0000000000000003") + QByteArray::fromHex("0000000000000000") +
                              QByteArray::fromHex("0000000000000010");
  EXPECT_EQ(bytes.toHex(), expected.toHex());
}

TEST(BinaryPropertyList, NestedValuesReadBackThroughTheOffsetTable) {
  std::vector<PropertyList> many;
  // The strings must differ, because equal ones are written once and would not bring the count
  // past 255.
  for (int i = 0; i < 300; ++i) many.push_back(PropertyList::fromString(QString::number(i)));
  // Lengths of 300 and 70000 do not fit in the marker byte's low four bits and need a separate
  // length integer. The word "ascii" is both a key and a nested value.
  const PropertyList root = PropertyList::fromDictionary({
      {QStringLiteral("ascii"), PropertyList::fromString(QStringLiteral("about:blank"))},
      {QStringLiteral("utf16 \u00e9"), PropertyList::fromString(QStringLiteral("caf\u00e9 \U0001F600"))},
      {QStringLiteral("empty"), PropertyList::fromString(QString())},
      {QStringLiteral("long"), PropertyList::fromString(QString(70000, QLatin1Char('x')))},
      {QStringLiteral("data"), PropertyList::fromData(QByteArray(300, '\x7f'))},
      {QStringLiteral("nested"), PropertyList::fromArray({PropertyList::fromDictionary({}), PropertyList::fromArray({}),
                                                          PropertyList::fromString(QStringLiteral("ascii"))})},
      {QStringLiteral("many"), PropertyList::fromArray(many)},
  });
  const QByteArray bytes = bplist::write(root);

  const nv::testing::PropertyListReader reader(bytes);
  const auto trailer = reader.trailer();
  ASSERT_TRUE(trailer);
  EXPECT_EQ(trailer->refSize, 2);     // more than 255 objects
  EXPECT_EQ(trailer->offsetSize, 4);  // the long string pushes offsets past 65535
  EXPECT_EQ(reader.read(), root);
}

TEST(BinaryPropertyList, EqualStringsAreWrittenOnce) {
  const PropertyList entry = PropertyList::fromDictionary(
      {{QStringLiteral("WebResourceURL"), PropertyList::fromString(QStringLiteral("same"))}});
  // Without sharing, the three keys and three values would make ten objects. The equal
  // dictionaries are still written three times.
  const QByteArray bytes = bplist::write(PropertyList::fromArray({entry, entry, entry}));
  const nv::testing::PropertyListReader reader(bytes);
  ASSERT_TRUE(reader.trailer());
  // The array, three dictionaries, one key and one value.
  EXPECT_EQ(reader.trailer()->objectCount, 6u);
  EXPECT_EQ(reader.read(), PropertyList::fromArray({entry, entry, entry}));
}
