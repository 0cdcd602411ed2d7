// SPDX-License-Identifier: GPL-3.0-or-later
// Edits of large shared texts: the same result as an edit in place, the
// other holders keep what they had, and a buffer nobody holds any more
// serves the next such edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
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

// Waits for the background copy of `text`.
bool textBufferPoolCopyReady(const QString& text) {
  for (int i = 0; i < 2000 && !textbuffers::hasPreparedCopy(text); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return textbuffers::hasPreparedCopy(text);
}

TEST(TextBufferPool, ABufferNobodyHoldsServesTheNextEdit) {
  // The pool starts empty.
  textbuffers::releaseSpare();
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

  // Once the edits settle the pool lets go of its buffers; texts still held
  // elsewhere stay as they are, and the next edit copies into a buffer of its own.
  textbuffers::releaseSpare();
  EXPECT_EQ(textbuffers::pooledCount(), 0);
  EXPECT_EQ(second.front(), u'b');
  QString fourth = text;
  textbuffers::replace(text, Range(1, 1), u"e");
  EXPECT_EQ(text.first(3), QStringLiteral("dea"));
  EXPECT_EQ(fourth.first(3), QStringLiteral("daa"));
  EXPECT_EQ(textbuffers::pooledCount(), 1);
}

// Settled with a reserve: one buffer nobody holds stays, and the first
// edit of a shared text after that copies into it; a copy made ahead of an
// edit leaves one behind.
TEST(TextBufferPool, TheReserveServesTheFirstEditAfterSettling) {
  textbuffers::releaseSpare();
  QString text = textBufferPoolLarge(u'a');
  QString first = text;
  textbuffers::replace(text, Range(0, 1), u"b");
  const QString second = text;
  textbuffers::replace(text, Range(0, 1), u"c");
  // Kept: the first text, which nobody holds now, and the second, still held.
  const QChar* free = first.constData();
  first = QString();
  ASSERT_EQ(textbuffers::pooledCount(), 2);
  textbuffers::releaseSpare(textbuffers::Reserve::one);
  EXPECT_EQ(textbuffers::pooledCount(), 1);
  EXPECT_EQ(second.front(), u'b');
  const QString shared = text;
  textbuffers::replace(text, Range(1, 1), u"d");
  EXPECT_EQ(text.constData(), free);
  EXPECT_EQ(text.first(3), QStringLiteral("cda"));
  EXPECT_EQ(shared.first(3), QStringLiteral("caa"));
  // Only held buffers left: none stays.
  textbuffers::releaseSpare(textbuffers::Reserve::one);
  EXPECT_EQ(textbuffers::pooledCount(), 0);
  // The copy made ahead of the next edit leaves a free buffer behind, once
  // the copy is handed over.
  const QString again = text;
  textbuffers::prepareCopy(text);
  ASSERT_TRUE(textBufferPoolCopyReady(text));
  for (int i = 0; i < 2000 && textbuffers::pooledCount() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(textbuffers::pooledCount(), 1);
}

TEST(TextBufferPool, TheCopyForTheNextEditReusesAKeptBuffer) {
  textbuffers::releaseSpare();
  QString text = textBufferPoolLarge(u'a');
  // Room for the unit the copy leaves for the next key.
  text.reserve(text.size() + 16);
  QString shared = text;
  textbuffers::replace(text, Range(0, 1), u"b");
  // The first buffer is now the pool's alone.
  const QChar* kept = shared.constData();
  shared = text;
  textbuffers::prepareCopy(text);
  ASSERT_TRUE(textBufferPoolCopyReady(text));
  textbuffers::replace(text, Range(0, 1), u"c");
  EXPECT_EQ(text.constData(), kept);
  EXPECT_EQ(text.front(), u'c');
  EXPECT_EQ(shared.front(), u'b');
  EXPECT_EQ(text.size(), shared.size());
}

TEST(TextBufferPool, APreparedCopyServesTheNextEditOfItsTextOnly) {
  QString text = textBufferPoolLarge(u'a');
  text[3] = u'x';
  const QString holder = text;
  textbuffers::prepareCopy(text);
  ASSERT_TRUE(textBufferPoolCopyReady(text));
  // An equal text in another buffer is not the one copied.
  QString other = holder;
  other.detach();
  const QString otherHolder = other;
  EXPECT_FALSE(textbuffers::hasPreparedCopy(other));
  textbuffers::replace(other, Range(0, 1), u"o");
  EXPECT_TRUE(textbuffers::hasPreparedCopy(text));

  // In the middle, at the end, and an edit longer than the room left.
  textbuffers::replace(text, Range(2, 3), u"mid");
  EXPECT_FALSE(textbuffers::hasPreparedCopy(holder));
  QString expected = holder;
  expected.detach();
  expected.replace(2, 3, QStringLiteral("mid"));
  EXPECT_EQ(text, expected);
  EXPECT_EQ(holder[3], u'x');
  EXPECT_EQ(holder.size(), textbuffers::pooledLength + 10);
  EXPECT_EQ(other.front(), u'o');
  EXPECT_EQ(otherHolder.front(), u'a');

  const QString second = text;
  textbuffers::prepareCopy(text);
  ASSERT_TRUE(textBufferPoolCopyReady(text));
  const QString longer(textbuffers::pooledLength, u'z');
  textbuffers::replace(text, Range(text.size(), 0), longer);
  EXPECT_EQ(text, second + longer);
  EXPECT_EQ(second, expected);

  // A text nobody else holds needs no copy.
  text.detach();
  textbuffers::prepareCopy(text);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(textbuffers::hasPreparedCopy(text));
}

// A copy made ahead leaves room for an edit like the last one where it
// ended; every next edit, in that room or not, gives a plain replace's result.
TEST(TextBufferPool, EditsOfACopyMadeAheadGiveTheResultOfAReplace) {
  struct Edit {
    qsizetype location, length;
    QString replacement;
  };
  struct Case {
    Edit last, next;
  };
  constexpr qsizetype mid = textbuffers::pooledLength / 2;
  const Case cases[] = {
      {{mid, 0, "x"}, {mid + 1, 0, "y"}},    // the next key
      {{mid, 0, "x"}, {mid + 40, 0, "y"}},   // a key a little further on
      {{mid, 0, "x"}, {mid - 40, 0, "y"}},   // and a little before
      {{mid, 0, "x"}, {3, 0, "y"}},          // far before
      {{mid, 0, "x"}, {mid + 1, 0, ""}},     // no change at all
      {{mid, 0, "x"}, {mid, 1, ""}},         // a backspace
      {{mid, 0, "x"}, {mid + 1, 0, "two"}},  // a longer insertion
      {{mid, 0, "x"}, {mid - 2, 5, "r"}},    // a replacement over the room
      {{mid, 1, ""}, {mid - 1, 1, ""}},      // backspace after backspace
      {{mid, 1, ""}, {mid, 1, ""}},          // a forward delete
      {{mid, 1, ""}, {mid, 0, "y"}},         // a key after a backspace
      {{0, 1, ""}, {0, 1, ""}},              // deletions at the start
      {{mid, 0, "x"}, {mid + 1, 0, "é"}},    // a unit outside ASCII
  };
  for (const Case& c : cases) {
    QString text(textbuffers::pooledLength + 10, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) text[i] = QChar(char16_t(u'a' + i % 26));
    QString held = text;
    textbuffers::replace(text, Range(c.last.location, c.last.length), c.last.replacement);
    const QString before = text;
    textbuffers::prepareCopy(text);
    ASSERT_TRUE(textBufferPoolCopyReady(text));
    QString expected = before;
    expected.detach();
    expected.replace(c.next.location, c.next.length, c.next.replacement);
    textbuffers::replace(text, Range(c.next.location, c.next.length), c.next.replacement);
    EXPECT_EQ(text, expected) << c.next.location << " " << c.next.length << " " << c.next.replacement.size();
    EXPECT_NE(text.constData(), before.constData());
    EXPECT_EQ(before.size(), held.size() + c.last.replacement.size() - c.last.length);
  }
}

// Typing, deleting and pasting at random places near and far from the
// last edit, each edit of a shared text with its copy made ahead.
TEST(TextBufferPool, RandomEditsOfCopiesMadeAheadGiveTheResultsOfReplaces) {
  std::mt19937 random(204);
  QString text(textbuffers::pooledLength + 10, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) text[i] = QChar(char16_t(u'a' + i % 26));
  QString expected = text;
  expected.detach();
  qsizetype caret = text.size() / 2;
  for (int step = 0; step < 150; ++step) {
    const QString held = text;
    textbuffers::prepareCopy(text);
    ASSERT_TRUE(textBufferPoolCopyReady(text));
    const int kind = int(random() % 6);
    // Mostly at the caret, sometimes a few units off, sometimes anywhere.
    if (kind == 4) caret = qsizetype(random() % quint64(text.size()));
    if (kind == 5) caret = std::clamp<qsizetype>(caret + qsizetype(random() % 9) - 4, 0, text.size());
    const qsizetype removed = kind == 1 ? std::min<qsizetype>(1, caret) : kind == 2 ? qsizetype(random() % 4) : 0;
    const qsizetype location = kind == 1 ? caret - removed : caret;
    const qsizetype length = std::min(removed, text.size() - location);
    const QString inserted = kind == 1 ? QString() : kind == 3 ? QStringLiteral("pasted") : QStringLiteral("k");
    textbuffers::replace(text, Range(location, length), inserted);
    expected.replace(location, length, inserted);
    ASSERT_TRUE(text == expected) << "step " << step << " kind " << kind;
    ASSERT_EQ(held.size(), expected.size() - inserted.size() + length);
    caret = location + inserted.size();
  }
}

TEST(TextBufferPool, AnEditOfATextBeingCopiedAheadWaitsForThatCopy) {
  QString text = textBufferPoolLarge(u'a');
  const QString holder = text;
  const qsizetype copies = textbuffers::editCopiesOnThisThread();
  // Asked for just before the edit: the edit takes it once it is made.
  textbuffers::prepareCopy(text);
  textbuffers::replace(text, Range(0, 1), u"b");
  EXPECT_EQ(textbuffers::editCopiesOnThisThread(), copies);
  EXPECT_EQ(text.front(), u'b');
  EXPECT_EQ(holder.front(), u'a');
  EXPECT_EQ(text.size(), holder.size());
  // A shared text with no copy asked for is copied by the edit itself.
  const QString again = text;
  textbuffers::replace(text, Range(0, 1), u"c");
  EXPECT_EQ(textbuffers::editCopiesOnThisThread(), copies + 1);
  EXPECT_EQ(again.front(), u'b');
  EXPECT_EQ(text.front(), u'c');
}

}  // namespace
}  // namespace nv::platform
