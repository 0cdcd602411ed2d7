// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/tree/MarkdownSourceReference.h"

namespace nv {
using Kind = MarkdownSourceReference::Kind;

// Links, wiki links and image embeds are collected from a text as pairs of target and kind, in the
// order they appear. collect() takes the text, a limit on the number of results and optionally a
// stop token. The limit keeps the first results, here two of four, and a requested stop ends the
// call with CancellationError instead of a partial list.
TEST(MarkdownSourceReference, CollectsInDocumentOrder) {
  const QString text = QStringLiteral("[a](x.md) [[Note]] ![p](img.png) ![[Pic.png|240]]");
  const auto refs = MarkdownSourceReference::collect(text, {}, 513);
  const std::vector<MarkdownSourceReference> expected = {{QStringLiteral("x.md"), Kind::markdown},
                                                         {QStringLiteral("Note"), Kind::wiki},
                                                         {QStringLiteral("img.png"), Kind::image},
                                                         {QStringLiteral("Pic.png"), Kind::image}};
  EXPECT_EQ(refs, expected);
  const auto two = MarkdownSourceReference::collect(text, {}, 2);
  EXPECT_EQ(two, std::vector<MarkdownSourceReference>(expected.begin(), expected.begin() + 2));
}

TEST(MarkdownSourceReference, Forms) {
  struct Case {
    const char16_t* text;
    std::vector<MarkdownSourceReference> refs;
  };
  // Only the target is kept, so "|2b1c" is dropped, while a destination with a space stays whole.
  // Code spans, fenced code, an escaped bracket and blank embed names give nothing. Repeated
  // targets are listed each time, so callers that want distinct ones must filter.
  const Case cases[] = {
      {u"[[Note|2b1c]]", {{QStringLiteral("Note"), Kind::wiki}}},
      {u"[a](b c)", {{QStringLiteral("b c"), Kind::markdown}}},
      {u"`[a](x.md)`", {}},
      {u"```\n[a](x.md)\n```\n", {}},
      {u"\\[a](x.md)", {}},
      {u"![[ ]] and ![[|3]]", {}},
      {u"[a](x) [a](x)", {{QStringLiteral("x"), Kind::markdown}, {QStringLiteral("x"), Kind::markdown}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarkdownSourceReference::collect(QString::fromUtf16(c.text), {}, 10), c.refs)
        << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(MarkdownSourceReference, LimitAndCancellation) {
  // Zero and negative limits both mean no results; neither means unlimited.
  EXPECT_TRUE(MarkdownSourceReference::collect(QStringLiteral("[a](x)"), {}, 0).empty());
  EXPECT_TRUE(MarkdownSourceReference::collect(QStringLiteral("[a](x)"), {}, -5).empty());

  std::stop_source stop;
  // The stop is requested before the call, so the outcome does not depend on timing.
  stop.request_stop();
  EXPECT_THROW(MarkdownSourceReference::collect(QStringLiteral("[a](x)"), {}, 10, stop.get_token()), CancellationError);
  // Cancelled with a limit that would return nothing: still cancelled.
  EXPECT_THROW(MarkdownSourceReference::collect(QString(), {}, 0, stop.get_token()), CancellationError);
}

}  // namespace nv
