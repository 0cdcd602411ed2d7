// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "Platform/pasteboard/Pasteboard.h"

using nv::platform::Pasteboard;
using nv::platform::PasteboardDataProvider;
using nv::platform::PasteboardItem;

namespace {

// Checks a pasteboard item that mixes ready data with data promised by a provider, then its way
// through the application's clipboard. The provider logs each type it is asked for and gives one
// fixed answer, so the log tells a remembered result from a repeated request. Tests keep shared
// ownership of it where they need to read the log after handing it to the item.
class CountingProvider final : public PasteboardDataProvider {
 public:
  explicit CountingProvider(std::optional<QByteArray> answer) : answer_(std::move(answer)) {}
  std::optional<QByteArray> provideData(const QString& type) override {
    asked.append(type);
    return answer_;
  }
  QStringList asked;

 private:
  std::optional<QByteArray> answer_;
};

}  // namespace

TEST(PasteboardItem, KeepsTypesInOrderAndAsksForPromisedDataOncePerType) {
  PasteboardItem item;
  auto provider = std::make_shared<CountingProvider>(QByteArray("{\\rtf1}"));
  item.setDataProvider(provider, {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")});
  item.setDataForType(QStringLiteral("text/html"), QByteArray("<p>x</p>"));
  item.setStringForType(QStringLiteral("text/plain"), QStringLiteral("x \u00e9"));

  // Promised types are listed, in the order they were registered, without asking the provider.
  // Data set later follows them.
  EXPECT_EQ(item.formats(), (QStringList{"text/rtf", "application/rtf", "text/html", "text/plain"}));
  EXPECT_TRUE(provider->asked.isEmpty());
  EXPECT_EQ(item.text(), QStringLiteral("x \u00e9"));
  EXPECT_EQ(item.html(), QStringLiteral("<p>x</p>"));

  EXPECT_EQ(item.data(QStringLiteral("text/rtf")), QByteArray("{\\rtf1}"));
  EXPECT_EQ(item.data(QStringLiteral("text/rtf")), QByteArray("{\\rtf1}"));
  EXPECT_EQ(item.data(QStringLiteral("application/rtf")), QByteArray("{\\rtf1}"));
  // Three reads led to two requests: the second read of the first type was answered from memory.
  // Each promised type is asked for separately, even though both get the same bytes. Reading the
  // text and HTML above added no request.
  EXPECT_EQ(provider->asked, (QStringList{"text/rtf", "application/rtf"}));
  EXPECT_FALSE(item.hasFormat(QStringLiteral("image/png")));
  // The provider would answer any type with its RTF bytes, so an empty result shows that a type
  // never promised is not passed on to it.
  EXPECT_TRUE(item.data(QStringLiteral("image/png")).isEmpty());

  // What QMimeData's own setters add comes after.
  item.setData(QStringLiteral("image/png"), QByteArray("png"));
  EXPECT_EQ(item.formats().last(), QStringLiteral("image/png"));
  EXPECT_EQ(item.data(QStringLiteral("image/png")), QByteArray("png"));
}

TEST(PasteboardItem, APromiseThatFailsLeavesTheOtherTypesIntact) {
  PasteboardItem item;
  auto provider = std::make_shared<CountingProvider>(std::nullopt);
  item.setDataProvider(provider, {QStringLiteral("text/rtf")});
  item.setStringForType(QStringLiteral("text/plain"), QStringLiteral("plain"));

  EXPECT_TRUE(item.data(QStringLiteral("text/rtf")).isEmpty());
  EXPECT_TRUE(item.data(QStringLiteral("text/rtf")).isEmpty());
  // A failed answer is remembered too: two reads, one request.
  EXPECT_EQ(provider->asked.size(), 1);
  EXPECT_EQ(item.text(), QStringLiteral("plain"));
}

TEST(Pasteboard, WritesOneItemThatReadsBackWithEveryType) {
  Pasteboard pasteboard = Pasteboard::general();
  // Starts from known text, so that finding "after" later proves the old contents were replaced.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));

  auto item = std::make_unique<PasteboardItem>();
  item->setDataProvider(std::make_shared<CountingProvider>(QByteArray("rtf")), {QStringLiteral("text/rtf")});
  item->setStringForType(QStringLiteral("application/x-test"), QStringLiteral("raw"));
  item->setStringForType(QStringLiteral("text/plain"), QStringLiteral("after"));
  // The raw pointer is taken before ownership moves away, and serves to check that the clipboard
  // hands back this very object, not a copy.
  const PasteboardItem* written = item.get();
  pasteboard.clearContents();
  pasteboard.writeItem(std::move(item));

  const QMimeData* contents = pasteboard.contents();
  ASSERT_EQ(contents, written);
  EXPECT_EQ(contents->formats(), (QStringList{"text/rtf", "application/x-test", "text/plain"}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("after"));
  EXPECT_EQ(contents->data(QStringLiteral("text/rtf")), QByteArray("rtf"));
  EXPECT_EQ(contents->data(QStringLiteral("application/x-test")), QByteArray("raw"));

  // The item was given away, so neither pointer to it should be used once the clipboard is
  // cleared.
  pasteboard.clearContents();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}
