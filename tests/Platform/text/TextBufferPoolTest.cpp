// Edits of large shared texts: the same result as an edit in place, the
// other holders keep what they had, and a buffer nobody holds any more
// serves the next such edit.
#include <gtest/gtest.h>

#include <thread>

#include "Platform/text/TextBufferPool.h"

namespace nv::platform {
namespace {

QString textBufferPoolLarge(QChar fill) { return QString(textbuffers::pooledLength + 10, fill); }

TEST(TextBufferPool, EditsGiveTheResultOfAReplaceWhetherSharedOrNot) {
  struct Case {
    qsizetype location, length;
    QString replacement;
  };
  const Case cases[] = {{0, 0, "ab"},
                        {5, 3, ""},
                        {7, 1, "xyz"},
                        {textbuffers::pooledLength + 10, 0, "end"},
                        {textbuffers::pooledLength, 10, "tail"}};
  for (const Case& c : cases) {
    QString base = textBufferPoolLarge(u'a');
    base[6] = u'b';
    QString expected = base;
    expected.detach();
    expected.replace(c.location, c.length, c.replacement);

    QString unshared = base;
    unshared.detach();
    textbuffers::replace(unshared, Range(c.location, c.length), c.replacement);
    EXPECT_EQ(unshared, expected);

    QString shared = base;
    textbuffers::replace(shared, Range(c.location, c.length), c.replacement);
    EXPECT_EQ(shared, expected);
    EXPECT_EQ(base[6], u'b');
    EXPECT_EQ(base.size(), textbuffers::pooledLength + 10);

    EXPECT_EQ(textbuffers::replaced(base, Range(c.location, c.length), c.replacement), expected);
    EXPECT_EQ(base.size(), textbuffers::pooledLength + 10);
  }
  // Short texts take the plain path.
  QString small = QStringLiteral("hello");
  const QString held = small;
  textbuffers::replace(small, Range(1, 4), u"i");
  EXPECT_EQ(small, QStringLiteral("hi"));
  EXPECT_EQ(held, QStringLiteral("hello"));
}

void textBufferPoolRecycles() {
  QString text = textBufferPoolLarge(u'a');
  QString holder = text;
  textbuffers::replace(text, Range(0, 1), u"b");
  // `holder` still holds the old buffer: the next edit cannot take it.
  const QChar* old = holder.constData();
  QString second = text;
  textbuffers::replace(text, Range(0, 1), u"c");
  EXPECT_NE(text.constData(), old);
  holder = QString();
  // Now only the pool holds it.
  QString third = text;
  textbuffers::replace(text, Range(0, 1), u"d");
  EXPECT_EQ(text.constData(), old);
  EXPECT_EQ(text.size(), textbuffers::pooledLength + 10);
  EXPECT_EQ(text.front(), u'd');
  EXPECT_EQ(third.front(), u'c');
  EXPECT_EQ(second.front(), u'b');
  EXPECT_LE(textbuffers::pooledCount(), 6);
}

TEST(TextBufferPool, ABufferNobodyHoldsServesTheNextEdit) {
  // A thread of its own: its pool starts empty.
  std::thread(textBufferPoolRecycles).join();
}

}  // namespace
}  // namespace nv::platform
