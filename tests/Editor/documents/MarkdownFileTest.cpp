// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Editor/documents/MarkdownFile.h"

namespace nv {

// Decoding must be strict and lossless: valid bytes come back unchanged after decoding and
// encoding, and malformed ones give an error instead of replacement characters.
TEST(MarkdownFile, DecodesWellFormedBytesExactlyAndRefusesTheRest) {
  struct Case {
    QByteArray bytes;
    bool valid;
    const char* what;
  };
  // The refused sequences in numbers: C0 80 spells 0 in two bytes where one is enough, ED A0 80 is
  // U+D800, F4 90 80 80 is U+110000, and E2 82 lacks the third byte that E2 announces.
  const Case cases[] = {
      {"", true, "empty"},
      {"# Title\r\nline\r\n", true, "CR LF"},
      {"a\nb\r\nc\rd", true, "mixed LF, CR LF and CR"},
      {"\xEF\xBB\xBF# kept mark", true, "leading byte-order mark"},
      {"e\xCC\x81 \xC3\xA9 \xF0\x9F\x98\x80", true, "no normalisation"},
      {"valid text then \xE2\x82", false, "truncated in the last bytes"},
      {"caf\xE9s", false, "Latin-1 0xE9 between letters"},
      {"\xC0\x80", false, "overlong NUL"},
      {"\xED\xA0\x80", false, "encoded surrogate"},
      {"\xF4\x90\x80\x80", false, "above U+10FFFF"},
      {"x\x80y", false, "stray continuation byte"},
  };
  for (const Case& c : cases) {
    const auto decoded = MarkdownFile::decode(c.bytes);
    // A fatal check, because the lines below read the value or the error depending on it.
    ASSERT_EQ(decoded.ok(), c.valid) << c.what;
    if (c.valid) {
      EXPECT_EQ(MarkdownFile::encode(decoded.value()), c.bytes) << c.what;
    } else {
      EXPECT_EQ(decoded.error(), MarkdownFileError::invalidUTF8) << c.what;
    }
  }
  EXPECT_EQ(MarkdownFile::decode("").value(), QString());
  EXPECT_TRUE(MarkdownFile::encode(QString()).isEmpty());
  // The mark stays in the text as its first character, which is how encode() can write it back.
  EXPECT_EQ(MarkdownFile::decode("\xEF\xBB\xBFx").value(), QString(QChar(0xFEFF)) + u'x');
}

TEST(MarkdownFile, EncodeWritesNoByteOrderMarkAndNoLineEndingChange) {
  EXPECT_EQ(MarkdownFile::encode(QString::fromUtf8("é\r\nz")), QByteArray("\xC3\xA9\r\nz"));
}

TEST(MarkdownFile, ErrorCarriesItsDomainCodeAndMessage) {
  const MarkdownFileError error = MarkdownFileError::invalidUTF8;
  EXPECT_EQ(MarkdownFileErrorInfo::domain(), "app.norvel.markdown-file");
  EXPECT_EQ(MarkdownFileErrorInfo::code(error), 1);
  EXPECT_EQ(MarkdownFileErrorInfo::localizedDescription(error), QString::fromUtf8("The file isn\u2019t valid UTF-8."));
  // The hash is that of 0, while the code above is 1; the two numbers are separate.
  EXPECT_EQ(std::hash<MarkdownFileError>()(error), std::hash<int>()(0));
}

}  // namespace nv
