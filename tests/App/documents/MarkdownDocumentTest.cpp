// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "App/documents/MarkdownDocument.h"
#include "App/look/MarkdownExtensions.h"
#include "MarkdownEngine/configuration/ParsePrefetch.h"
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FileSandbox.h"

namespace {

using nv::MarkdownDocument;

// Checks how the bytes of a note become a MarkdownDocument and how they come out again. make()
// gives a result that holds either a document or an error, so the tests look at ok() before they
// use one side or the other. Most cases work on bytes in memory; the sandbox is for the content
// types, where isReadable() is given paths of files written just before.
class MarkdownDocumentFiles : public nv::testing::FileSandbox {};

TEST(MarkdownDocumentReading, BytesComeBackExactly) {
  const QByteArray cases[] = {
      QByteArray(),
      QByteArray("# Title\r\nline\r\n\xF0\x9F\x98\x80 end"),  // CR LF, an emoji, no final line feed
      QByteArray("\xEF\xBB\xBFwith a byte-order mark\n"),
  };
  for (const QByteArray& bytes : cases) {
    auto document = MarkdownDocument::make({bytes});
    ASSERT_TRUE(document.ok()) << bytes.toHex().constData();
    EXPECT_EQ(document.value().fileWrapper().regularFileContents, bytes);
  }
  // The three bytes of the mark decode to the single character U+FEFF, which stays in the text.
  // The literal is split because "\xBFa" would be read as one longer hex escape.
  EXPECT_TRUE(MarkdownDocument::make({QByteArray("\xEF\xBB\xBF"
                                                 "a")})
                  .value()
                  .text.startsWith(QChar(0xFEFF)));
}

TEST(MarkdownDocumentReading, RefusesMissingContentsAndInvalidUTF8) {
  // Absent contents are an error, unlike the empty QByteArray above, which makes a valid document.
  auto folder = MarkdownDocument::make({std::nullopt});
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().reason, decltype(folder.error().reason)(nv::platform::FileError::file(
                                       nv::platform::FileErrorCode::fileReadCorruptFile, {})));

  // The byte FF never occurs in UTF-8, so one of them at the end refuses the whole input, valid
  // start included.
  auto invalid = MarkdownDocument::make({QByteArray("ok\xFF")});
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error().localizedDescription(), QStringLiteral("The file isn’t valid UTF-8."));
}

TEST(MarkdownDocumentReading, PreParsesFromTheThresholdOn) {
  // Compared as a difference, since the count is static and may not start at zero.
  const qsizetype before = nv::ParsePrefetch::pendingCount();
  ASSERT_TRUE(MarkdownDocument::make({QByteArray(99999, 'a')}).ok());
  EXPECT_EQ(nv::ParsePrefetch::pendingCount(), before);
  // The threshold is inclusive: 99999 bytes leave the count alone, 100000 add one.
  ASSERT_TRUE(MarkdownDocument::make({QByteArray(100000, 'b')}).ok());
  EXPECT_EQ(nv::ParsePrefetch::pendingCount(), before + 1);
}

TEST(MarkdownDocumentReading, BuiltInExtensionsInOrder) {
  QStringList ids;
  for (const auto& extension : nv::markdownExtensions()) ids << extension->id();
  // Fatal on a mismatch, because the lines below index into the list.
  ASSERT_EQ(ids.size(), 11);
  EXPECT_EQ(ids.first(), QStringLiteral("strikethrough"));
  EXPECT_EQ(ids[8], QStringLiteral("highlight"));
  EXPECT_TRUE(ids[1].startsWith(QStringLiteral("highlight.")));
}

TEST_F(MarkdownDocumentFiles, ContentTypes) {
  EXPECT_EQ(MarkdownDocument::readableContentTypes(), (QStringList{"text/markdown", "text/plain"}));
  EXPECT_EQ(MarkdownDocument::writableContentTypes(), MarkdownDocument::readableContentTypes());
  for (const char* name : {"a.md", "b.markdown", "c.txt"}) {
    write(path(QString::fromLatin1(name)), "# x\n");
    EXPECT_TRUE(MarkdownDocument::isReadable(path(QString::fromLatin1(name)))) << name;
  }
  write(path("d.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
  EXPECT_FALSE(MarkdownDocument::isReadable(path("d.png")));
}

}  // namespace
