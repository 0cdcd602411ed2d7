// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/tree/ImageEmbedReference.h"

namespace nv {

namespace {
// Image embeds are read into a name, an optional identifier and an optional width, and written
// back as Markdown. make() takes the text between the brackets, parse() the whole embed, and
// replacingEmbeds() runs a callback over the embeds of a longer text.
const QString kUuid = QStringLiteral("123e4567-e89b-12d3-a456-426614174000");
}

TEST(ImageEmbedReference, ParsesPartsInOrder) {
  // Parts after the name are tried one by one and unusable ones passed over: the blank, the
  // malformed identifier, 0 and inf. 1e3 is read as 1000.
  const auto ref = ImageEmbedReference::make(QStringLiteral("Pic.png| |not-a-uuid|0|1e3|inf|") + kUuid);
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->name, "Pic.png");
  EXPECT_EQ(ref->nodeID, QUuid::fromString(kUuid));
  EXPECT_EQ(ref->requestedWidth, 1000.0);

  const auto a = ImageEmbedReference::make(QStringLiteral("photo.png|") + kUuid + QStringLiteral("|300"));
  const auto b = ImageEmbedReference::make(QStringLiteral("photo.png|300|") + kUuid.toUpper());
  ASSERT_TRUE(a && b);
  // The order of identifier and width does not matter on reading. Writing puts the upper-case
  // identifier first.
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(a->markdown(), QStringLiteral("![[photo.png|") + kUuid.toUpper() + QStringLiteral("|300]]"));
}

TEST(ImageEmbedReference, RejectsAndIgnores) {
  EXPECT_FALSE(ImageEmbedReference::make(u"   "));
  // A width alone is not enough: the name before the first pipe must not be blank.
  EXPECT_FALSE(ImageEmbedReference::make(u"|300"));
  EXPECT_FALSE(ImageEmbedReference::parse(u"![[]]"));
  EXPECT_FALSE(ImageEmbedReference::parse(u"[[a]]"));

  const auto spaced = ImageEmbedReference::make(u"  photo.png  | 0 ");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->name, "photo.png");
  EXPECT_FALSE(spaced->requestedWidth);

  // Braced or unhyphenated forms are not identifiers; trailing letters are no width.
  const auto loose = ImageEmbedReference::make(QStringLiteral("a.png|{") + kUuid + QStringLiteral("}|300px"));
  ASSERT_TRUE(loose);
  EXPECT_FALSE(loose->nodeID);
  EXPECT_FALSE(loose->requestedWidth);

  const QString other = QStringLiteral("00000000-0000-0000-0000-0000000000AB");
  const auto two = ImageEmbedReference::make(QStringLiteral("a.png|") + kUuid + QStringLiteral("|") + other);
  // The first valid identifier wins; a later one does not replace it.
  EXPECT_EQ(two->nodeID, QUuid::fromString(kUuid));
}

TEST(ImageEmbedReference, WritesAndReplaces) {
  // A whole width is written without a decimal point, a fractional one keeps its digits.
  EXPECT_EQ(ImageEmbedReference::make(u"photo.png|300")->markdown(), "![[photo.png|300]]");
  EXPECT_EQ(ImageEmbedReference::make(u"photo.png|300.5")->markdown(), "![[photo.png|300.5]]");

  // The middle embed has a blank name, so it never reaches the callback and stays in the output as
  // it was.
  const QString text = QStringLiteral("x ![[a.png|20]] y ![[ ]] z ![[b.png]]");
  const QString out = ImageEmbedReference::replacingEmbeds(
      text, [](const ImageEmbedReference& r) { return QStringLiteral("<%1>").arg(r.name); });
  EXPECT_EQ(out, "x <a.png> y ![[ ]] z <b.png>");
}

}  // namespace nv
