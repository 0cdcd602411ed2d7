// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>

#include "Platform/text/CanonicalEquivalence.h"

namespace nv::platform {
namespace {

QString u(const char16_t* text) { return QString::fromUtf16(text); }

TEST(CanonicalEquivalenceTest, ComparesTheDecomposedForms) {
  struct Case {
    QString a;
    QString b;
    bool equivalent;
  };
  const QString body = QString(2000, u'x') + u(u"\n\u00E9t\u00E9\n");
  const Case cases[] = {
      {u(u"caf\u00E9"), u(u"cafe\u0301"), true},
      {u(u"caf\u00E9"), u(u"cafe\u0300"), false},
      {u(u"abc"), u(u"abd"), false},
      {QString(), QString(), true},
      {QString(), u(u"a"), false},
      // Marks reorder by their combining class, also when the shared part
      // before them ends in the base letter.
      {u(u"a\u0301\u0323"), u(u"a\u0323\u0301"), true},
      {u(u"e\u0323\u0301z"), u(u"e\u0301\u0323z"), true},
      {u(u"\u1E0B\u0323"), u(u"d\u0323\u0307"), true},
      // A long shared text around the differing part.
      {body + u(u"caf\u00E9") + body, body + u(u"cafe\u0301") + body, true},
      {body + u(u"caf\u00E9") + body, body + u(u"cafe") + body, false},
      {body + u(u"\u00E9") + body, body + u(u"e") + body + u(u"\u0301"), false},
      // A mark after the shared part attaches to what precedes it.
      {u(u"e\u0301x"), u(u"\u00E9x"), true},
      {u(u"\u00E9\u00E9\u00E9"), u(u"\u00E9e\u0301\u00E9"), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(canonicallyEquivalent(c.a, c.b), c.equivalent)
        << c.a.left(20).toStdString() << " | " << c.b.left(20).toStdString();
    EXPECT_EQ(canonicallyEquivalent(c.b, c.a), c.equivalent);
    EXPECT_EQ(canonicallyEquivalent(c.a, c.b),
              c.a.normalized(QString::NormalizationForm_D) == c.b.normalized(QString::NormalizationForm_D));
  }
}

}  // namespace
}  // namespace nv::platform
