// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Platform/text/LinkDetector.h"

using namespace nv::platform;

TEST(LinkDetector, Cases) {
  struct Case {
    const char16_t* text;
    std::vector<std::pair<const char16_t*, const char16_t*>> links;  // matched text, url
  };
  const Case cases[] = {
      {u"see https://example.com/a?b=1 now", {{u"https://example.com/a?b=1", u"https://example.com/a?b=1"}}},
      {u"go to www.example.org.", {{u"www.example.org", u"http://www.example.org"}}},
      {u"mail me@example.com, please", {{u"me@example.com", u"mailto:me@example.com"}}},
      {u"(see https://en.wikipedia.org/wiki/Foo_(bar))",
       {{u"https://en.wikipedia.org/wiki/Foo_(bar)", u"https://en.wikipedia.org/wiki/Foo_(bar)"}}},
      {u"[https://a.io/x]", {{u"https://a.io/x", u"https://a.io/x"}}},
      {u"a http://x.io and ftp://files.example.net/f.txt!",
       {{u"http://x.io", u"http://x.io"}, {u"ftp://files.example.net/f.txt", u"ftp://files.example.net/f.txt"}}},
      {u"https://a.io/user@host.com", {{u"https://a.io/user@host.com", u"https://a.io/user@host.com"}}},
      {u"é www.日本.jp ok", {{u"www.日本.jp", u"http://www.日本.jp"}}},
      {u"no links: www. or http:// or a@b or 1.5", {}},
      {u"wwwexample.com and x@y.z", {}},
      // The cheap pre-check must let these through: any case of "www.", and
      // markers at the text's edges.
      {u"WwW.Example.org", {{u"WwW.Example.org", u"http://WwW.Example.org"}}},
      {u"x@example.io", {{u"x@example.io", u"mailto:x@example.io"}}},
      {u"ab://cd", {{u"ab://cd", u"ab://cd"}}},
      {u"ends in :/ or ww", {}},
      {u"", {}},
      // The shortest forms, and one unit less of each.
      {u"a://b", {{u"a://b", u"a://b"}}},
      {u"a@b.cd", {{u"a@b.cd", u"mailto:a@b.cd"}}},
      {u"www.a.b", {{u"www.a.b", u"http://www.a.b"}}},
      {u"a://", {}},
      {u"a@b.c", {}},
      {u"www.a.", {}},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    const auto found = linkdetector::matches(text);
    ASSERT_EQ(found.size(), c.links.size()) << text.toStdString();
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(text.mid(found[i].range.location, found[i].range.length), QString::fromUtf16(c.links[i].first));
      EXPECT_EQ(found[i].url, QString::fromUtf16(c.links[i].second));
    }
  }
}

// Texts shorter than `shortestMatch` are passed over unsearched: no match in
// any text of six units built from the address pieces is shorter.
TEST(LinkDetector, NoMatchIsShorterThanTheShortest) {
  const char16_t pieces[] = u"a:/@.w ";
  constexpr int kinds = 7;
  constexpr int length = 6;
  QString text(length, u' ');
  int total = 1;
  for (int k = 0; k < length; ++k) total *= kinds;
  for (int n = 0; n < total; ++n) {
    for (int k = 0, rest = n; k < length; ++k, rest /= kinds) text[k] = QChar(pieces[rest % kinds]);
    for (const LinkMatch& match : linkdetector::matches(text)) {
      ASSERT_GE(match.range.length, linkdetector::shortestMatch) << text.toStdString();
    }
  }
}
