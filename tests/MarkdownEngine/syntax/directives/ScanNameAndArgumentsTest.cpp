// Finding the argument list of a directive occurrence.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace nv
