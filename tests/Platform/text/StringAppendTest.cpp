// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Platform/text/HTMLEscape.h"
#include "Platform/text/StringAppend.h"

namespace nv {
namespace {

// Appends land after the content whether the string has room, has none or
// shares its data with a copy, which keeps its own content.
TEST(StringAppend, IntoRoomFullAndSharedStrings) {
  QString roomy;
  roomy.reserve(64);
  QString full;
  QString shared = QStringLiteral("ab");
  shared.reserve(64);
  const QString copy = shared;
  for (QString* out : {&roomy, &full, &shared}) {
    const QString before = *out;
    platform::appendUnits(*out, u"<em>");
    platform::appendUnit(*out, u'x');
    platform::appendUnits(*out, QStringView(u"yz"));
    platform::appendUnits(*out, QStringView());
    EXPECT_EQ(*out, before + "<em>xyz");
    EXPECT_EQ(out->utf16()[out->size()], u'\0');
  }
  EXPECT_EQ(copy, "ab");
  // Past the reserved room the string grows as usual.
  QString small;
  small.reserve(4);
  for (int i = 0; i < 100; ++i) platform::appendUnits(small, u"abc");
  EXPECT_EQ(small, QString("abc").repeated(100));
}

// Every special character at every place of texts short and long: the same
// as replacing each on its own.
TEST(HTMLEscape, EveryLengthAndPlace) {
  const auto plain = [](QStringView text) {
    QString out;
    for (const QChar c : text) {
      const char* entity = c == u'&'   ? "&amp;"
                           : c == u'<' ? "&lt;"
                           : c == u'>' ? "&gt;"
                           : c == u'"' ? "&quot;"
                                       : nullptr;
      if (entity) {
        out += QLatin1String(entity);
      } else {
        out += c;
      }
    }
    return out;
  };
  for (int length = 0; length <= 24; ++length) {
    for (const char16_t special : {u'&', u'<', u'>', u'"', u'\''}) {
      for (int at = 0; at < std::max(length, 1); ++at) {
        QString text(length, u'é');
        if (at < length) text[at] = QChar(special);
        if (length > 3) text[length - 1] = QChar(u'&');
        QString out = QStringLiteral("pre");
        appendHTMLEscaped(out, text);
        EXPECT_EQ(out, "pre" + plain(text)) << text.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace nv
