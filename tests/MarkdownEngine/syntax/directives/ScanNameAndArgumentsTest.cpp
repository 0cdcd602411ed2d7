// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the argument list of a directive occurrence.
#include <gtest/gtest.h>

#include <random>

#include "MarkdownEngine/syntax/directives/DirectiveGroupScan.h"
#include "MarkdownEngine/syntax/directives/DirectiveRegistry.h"

namespace nv {
namespace {

using platform::Range;

struct ScanCase {
  const char16_t* text;
  std::optional<QString> arguments;  // the text of the returned range
};

// Scans from the first "@" to the end of the text.
std::optional<QString> scan(QStringView text) {
  const qsizetype at = text.indexOf(u'@');
  const auto range = DirectiveRegistry::scanNameAndArguments(Range(at, text.size() - at), text);
  if (!range) return std::nullopt;
  return text.sliced(range->location, range->length).toString();
}

TEST(ScanNameAndArguments, Cases) {
  const ScanCase cases[] = {
      {u"@font(size: 2em) x", "size: 2em"},
      {u"@font()", ""},
      {u"@font", std::nullopt},
      {u"@font x", std::nullopt},
      {u"@", std::nullopt},
      {u"@font(", std::nullopt},
      {u"@my_dir-1.x(a)", "a"},
      {u"@(a)", "a"},  // the name is not checked here
      {u"@f(\"a)\" b) c", "\"a)\" b"},
      {u"@f(a\\) b) c", "a\\) b"},        // one backslash escapes
      {u"@f(a\\\\) b)", "a\\\\"},         // two do not
      {u"@f(a\\\\\\) b)", "a\\\\\\) b"},  // three do
      {u"@f(\\\"a) b\") c", "\\\"a"},     // an escaped quote does not open a quoted part
      {u"@f(a (b) c) d", "a (b) c"},
      {u"@f(a\nb)", std::nullopt},
      {u"@f(a\rb)", std::nullopt},
      {u"@f(\"unclosed)", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scan(QStringView(c.text)), c.arguments) << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(ScanNameAndArguments, RangeLimitsTheScan) {
  const QString text = "x @font(size) y";
  EXPECT_EQ(DirectiveRegistry::scanNameAndArguments(Range(2, 13), text), Range(8, 4));
  EXPECT_FALSE(DirectiveRegistry::scanNameAndArguments(Range(2, 10), text));  // ends before ")"
  EXPECT_FALSE(DirectiveRegistry::scanNameAndArguments(Range(2, 6), text));   // ends right after "("
  EXPECT_EQ(DirectiveRegistry::scanNameAndArguments(Range(2, 1000), text), Range(8, 4));
  EXPECT_FALSE(DirectiveRegistry::scanNameAndArguments(Range(40, 5), text));
}

// The closers found for many groups of one text in shared walks are those
// that a walk of each group's own finds: on texts of parentheses, quotes,
// backslashes and line breaks, asked in the order a scan asks and out of it.
TEST(ClosingGroupUnits, AgreeWithAWalkPerGroup) {
  std::mt19937 random(7);
  static constexpr char16_t alphabet[] = u"(()\"\\x\n";
  for (int round = 0; round < 400; ++round) {
    std::u16string text;
    const int length = 1 + int(random() % 40);
    for (int k = 0; k < length; ++k) text += alphabet[random() % (std::size(alphabet) - 1)];
    const qsizetype n = qsizetype(text.size());
    std::vector<qsizetype> opens;
    for (qsizetype k = 0; k < n; ++k) {
      if (text[size_t(k)] == u'(') opens.push_back(k);
    }
    if (round % 2 == 1) std::shuffle(opens.begin(), opens.end(), random);
    ClosingGroupUnits shared(text.data(), n, u'(', u')');
    for (const qsizetype open : opens) {
      EXPECT_EQ(shared.closing(open), closingGroupUnit(text.data(), open + 1, n, u'(', u')'))
          << QString::fromStdU16String(text).toStdString() << " at " << open;
    }
  }
}

}  // namespace
}  // namespace nv
