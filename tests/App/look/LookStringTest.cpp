// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "App/look/LookString.h"
#include "Platform/files/UserDefaults.h"

namespace nv {
using platform::UserDefaults;

TEST(LookString, AnswersTheNineKeysAsText) {
  auto suite = UserDefaults::inMemory();
  suite->set(18.5, "editorFontSize");
  // A stored Boolean is answered as "1", not as "true".
  suite->set(true, "editorLineWidth");
  suite->set("sumi", "editorTheme");
  suite->set("blue", "editorColor");
  EXPECT_EQ(lookString("editorFontSize", *suite), "18.5");
  EXPECT_EQ(lookString("editorLineWidth", *suite), "1");
  EXPECT_EQ(lookString("editorTheme", *suite), "sumi");
  // This key holds a value but is not one of those lookString answers, so the result is the same
  // as for the unset key on the next line.
  EXPECT_EQ(lookString("editorColor", *suite), std::nullopt);
  EXPECT_EQ(lookString("editorFont", *suite), std::nullopt);
  // A whole double loses its decimal part: 16.0 reads as "16", while 18.5 keeps its fraction.
  suite->set(16.0, "editorFontSize");
  EXPECT_EQ(lookString("editorFontSize", *suite), "16");
}

TEST(LookString, ReadersHearEachRealChangeOnce) {
  auto suite = UserDefaults::inMemory();
  QSignalSpy changed(suite.get(), &UserDefaults::changed);
  suite->set(18.5, "editorFontSize");
  suite->set(18.5, "editorFontSize");  // equal: no change
  suite->set(18, "editorFontSize");    // another type is a change
  suite->remove("editorFontSize");
  suite->remove("editorFontSize");  // nothing there
  suite->set("serif", "editorFont");
  // Six calls, less the equal set and the second remove, leave four signals. ASSERT stops here on
  // another count, because the lines below index all four.
  ASSERT_EQ(changed.size(), 4);
  const QStringList keys = {changed[0][0].toString(), changed[1][0].toString(), changed[2][0].toString(),
                            changed[3][0].toString()};
  EXPECT_EQ(keys, (QStringList{"editorFontSize", "editorFontSize", "editorFontSize", "editorFont"}));
  EXPECT_FALSE(suite->contains("editorFontSize"));
}

}  // namespace nv
