// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFont>
#include <random>

#include "Platform/graphics/Color.h"
#include "Platform/text/AttributedString.h"

using namespace nv::platform;

namespace {

// Keys of the tests, interned on first use.
AttrKey keyA() { return AttrKey::named(u"TestA"); }
AttrKey keyB() { return AttrKey::named(u"TestB"); }

AttributeDict dictA(int v) { return AttributeDict{{keyA(), v}}; }

// "aaBBBcc" style fixture: runs given as (length, value of keyA() or -1 for none).
AttributedString makeRuns(std::initializer_list<std::pair<int, int>> runs) {
  AttributedString s;
  for (auto [length, value] : runs) {
    s.append(AttributedString(QString(length, u'x'), value < 0 ? AttributeDict() : dictA(value)));
  }
  return s;
}

struct Visit {
  std::optional<int> value;
  Range range;
  friend bool operator==(const Visit&, const Visit&) = default;
};

std::vector<Visit> visits(const AttributedString& s, AttrKey key, Range range,
                          AttributedString::EnumerationOptions options = {}, int stopAfter = -1) {
  std::vector<Visit> out;
  s.enumerateAttribute(key, range, options, [&](const QVariant* value, Range r, bool& stop) {
    out.push_back({value ? std::optional<int>(value->toInt()) : std::nullopt, r});
    if (int(out.size()) == stopAfter) stop = true;
  });
  return out;
}

}  // namespace

TEST(AttributedString, EnumerateAttributeVisitsMaximalRunsOfEqualValueIncludingAbsent) {
  // keyB() differs on every run, so the stored runs are finer than keyA()'s stretches.
  AttributedString s = makeRuns({{2, 1}, {3, 1}, {2, -1}, {1, -1}, {4, 2}});
  for (qsizetype i = 0, n = 0; i < s.length(); ++i) s.addAttribute(keyB(), int(n++), Range(i, 1));
  ASSERT_EQ(s.runs().size(), size_t(s.length()));

  const std::vector<Visit> forward{{1, {0, 5}}, {std::nullopt, {5, 3}}, {2, {8, 4}}};
  EXPECT_EQ(visits(s, keyA(), Range(0, 12)), forward);
  const std::vector<Visit> reverse(forward.rbegin(), forward.rend());
  EXPECT_EQ(visits(s, keyA(), Range(0, 12), AttributedString::EnumerationOption::reverse), reverse);
  // Clipped to the range, and stoppable in both directions.
  EXPECT_EQ(visits(s, keyA(), Range(3, 6)), (std::vector<Visit>{{1, {3, 2}}, {std::nullopt, {5, 3}}, {2, {8, 1}}}));
  EXPECT_EQ(visits(s, keyA(), Range(0, 12), {}, 2).size(), 2u);
  EXPECT_EQ(visits(s, keyA(), Range(0, 12), AttributedString::EnumerationOption::reverse, 1),
            (std::vector<Visit>{{2, {8, 4}}}));
  // Without the longest-range requirement the stored runs may come piecewise,
  // but they still tile the range.
  const auto pieces =
      visits(s, keyA(), Range(0, 12), AttributedString::EnumerationOption::longestEffectiveRangeNotRequired);
  qsizetype covered = 0;
  for (const Visit& v : pieces) covered += v.range.length;
  EXPECT_EQ(covered, 12);
  EXPECT_TRUE(visits(s, keyA(), Range(4, 0)).empty());
}

TEST(AttributedString, LongestEffectiveRangeFollowsTheValueAndIsClippedToTheLimit) {
  AttributedString s = makeRuns({{2, 1}, {3, 1}, {2, -1}, {4, 1}});
  s.addAttribute(keyB(), 7, Range(1, 3));  // splits the dictionaries, not keyA()'s value
  Range r;
  EXPECT_EQ(s.attribute(keyA(), 3, &r, Range(0, s.length())).toInt(), 1);
  EXPECT_EQ(r, Range(0, 5));
  EXPECT_EQ(s.attribute(keyA(), 3, &r, Range(2, 2)).toInt(), 1);
  EXPECT_EQ(r, Range(2, 2));
  EXPECT_FALSE(s.attribute(keyA(), 5, &r, Range(0, s.length())).isValid());
  EXPECT_EQ(r, Range(5, 2));
  // Dictionaries: the stretch of equal dictionaries, clipped.
  s.attributesAt(2, &r, Range(0, s.length()));
  EXPECT_EQ(r, Range(1, 3));
  s.attributesAt(2, &r, Range(2, 9));
  EXPECT_EQ(r, Range(2, 2));
  // Plain effective range of one attribute is at least the run.
  s.attribute(keyA(), 2, &r);
  EXPECT_TRUE(r.contains(2));
}

TEST(AttributedString, ReplaceCharactersInheritsAttributes) {
  struct Case {
    const char* name;
    Range range;
    std::vector<int> expected;  // keyA() per character of the result, -1 none
  };
  // Fixture "ab|cd" with a = 1, b = 1, c = 2, d = 2; replacement "XY".
  const Case cases[] = {
      {"replace takes the first replaced character", Range(1, 2), {1, 1, 1, 2}},
      {"insertion takes the character before", Range(2, 0), {1, 1, 1, 1, 2, 2}},
      {"insertion at 0 takes the character after", Range(0, 0), {1, 1, 1, 1, 2, 2}},
      {"insertion at the end takes the last character", Range(4, 0), {1, 1, 2, 2, 2, 2}},
      {"replace everything", Range(0, 4), {1, 1}},
  };
  for (const Case& c : cases) {
    AttributedString s = makeRuns({{2, 1}, {2, 2}});
    s.replaceCharacters(c.range, QStringLiteral("XY"));
    std::vector<int> got;
    for (qsizetype i = 0; i < s.length(); ++i) got.push_back(s.attributeValue<int>(keyA(), i).value_or(-1));
    EXPECT_EQ(got, c.expected) << c.name;
  }
  AttributedString empty;
  empty.replaceCharacters(Range(0, 0), QStringLiteral("new"));
  EXPECT_EQ(empty.string(), QStringLiteral("new"));
  EXPECT_TRUE(empty.attributesAt(0).isEmpty());
}

TEST(AttributedString, AttributedReplacementSubstringAndEquality) {
  AttributedString s = makeRuns({{3, 1}, {3, 2}});
  const AttributedString middle = s.substring(Range(2, 2));
  EXPECT_EQ(middle.runs(), (std::vector<AttributedString::Run>{{1, dictA(1)}, {1, dictA(2)}}));

  AttributedString copy = s;
  copy.replaceCharacters(Range(0, 0), middle);
  EXPECT_EQ(s.length(), 6);  // the original is untouched by writes to its copy
  EXPECT_EQ(copy.runs(),
            (std::vector<AttributedString::Run>{{1, dictA(1)}, {1, dictA(2)}, {3, dictA(1)}, {3, dictA(2)}}));
  copy.replaceCharacters(Range(0, 2), AttributedString());
  EXPECT_EQ(copy, s);
  copy.replaceCharacters(Range(0, copy.length()), copy);  // itself as the replacement
  EXPECT_EQ(copy, s);

  // Equal text, same attributes over the same ranges, however they were built.
  AttributedString built(QStringLiteral("xxxxxx"));
  built.addAttribute(keyA(), 2, Range(2, 4));
  built.addAttribute(keyA(), 1, Range(0, 3));
  EXPECT_EQ(built, s);
  built.addAttribute(keyB(), true, Range(5, 1));
  EXPECT_NE(built, s);
  EXPECT_NE(AttributedString(QStringLiteral("xxxxxy")), AttributedString(QStringLiteral("xxxxxx")));
}

TEST(AttributedString, WritersIgnoreRangesOutsideTheText) {
  AttributedString s = makeRuns({{2, 1}, {2, 2}});
  const AttributedString before = s;
  for (Range bad : {Range(-1, 1), Range(3, 2), Range(5, 0), Range(0, -1), Range(NotFound, 0)}) {
    s.setAttributes(dictA(9), bad);
    s.addAttribute(keyA(), 9, bad);
    s.removeAttribute(keyA(), bad);
    s.replaceCharacters(bad, QStringLiteral("x"));
    EXPECT_EQ(s, before);
  }
  EXPECT_TRUE(s.attributesAt(4).isEmpty());
  Range r;
  s.attributesAt(-1, &r);
  EXPECT_TRUE(r.isNotFound());
  EXPECT_TRUE(s.substring(Range(3, 5)).string().isEmpty());
}

TEST(AttributedString, ValuesAreComparedByTypeAndValue) {
  AttributedString s(QStringLiteral("abcd"));
  s.addAttribute(AttrKey::foregroundColor, QVariant::fromValue(Color::srgb(1, 0, 0)), Range(0, 2));
  s.addAttribute(AttrKey::foregroundColor, QVariant::fromValue(Color::srgb(1, 0, 0)), Range(2, 2));
  s.addAttribute(AttrKey::font, QFont(QStringLiteral("DejaVu Sans"), 12), Range(0, 4));
  EXPECT_EQ(s.runs().size(), 1u);  // equal values make one run
  s.addAttribute(keyA(), 1, Range(0, 2));
  s.addAttribute(keyA(), 1.0, Range(2, 2));  // a double 1 is not the int 1
  EXPECT_EQ(s.runs().size(), 2u);
  EXPECT_EQ(s.attributeValue<double>(keyA(), 3), 1.0);
  EXPECT_EQ(s.attributeValue<double>(keyA(), 0), std::nullopt);  // wrong type reads as absent
}

// Many random edits on a string of hundreds of runs, checked character by
// character against a plain model: one dictionary value per character.
TEST(AttributedString, RandomEditsAgreeWithAPerCharacterModel) {
  std::mt19937 random(12345);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  AttributedString s;
  QString text;
  std::vector<int> model;  // keyA() per character, -1 none
  for (int step = 0; step < 3000; ++step) {
    const int n = int(model.size());
    const int start = pick(n + 1);
    const int op = pick(5);
    // Replacements remove little, so the text grows to many runs.
    const int length = pick(std::min(n - start, op == 2 || op == 3 ? 3 : 40) + 1);
    const int value = pick(6) - 1;
    switch (op) {
      case 0:
        s.setAttributes(value < 0 ? AttributeDict() : dictA(value), Range(start, length));
        for (int i = start; i < start + length; ++i) model[size_t(i)] = value;
        break;
      case 1:
        if (value < 0) {
          s.removeAttribute(keyA(), Range(start, length));
        } else {
          s.addAttribute(keyA(), value, Range(start, length));
        }
        for (int i = start; i < start + length; ++i) model[size_t(i)] = value;
        break;
      case 2: {
        const int inserted = pick(8);
        const int inherit = length > 0  ? model[size_t(start)]
                            : start > 0 ? model[size_t(start - 1)]
                            : n > 0     ? model[0]
                                        : -1;
        const QString piece(inserted, QChar(u'a' + pick(26)));
        s.replaceCharacters(Range(start, length), piece);
        text.replace(start, length, piece);
        model.erase(model.begin() + start, model.begin() + start + length);
        model.insert(model.begin() + start, size_t(inserted), inherit);
        break;
      }
      case 3: {
        const int inserted = pick(12);
        AttributedString piece;
        std::vector<int> values;
        for (int i = 0; i < inserted; ++i) {
          const int v = pick(4) - 1;
          piece.append(AttributedString(QStringLiteral("z"), v < 0 ? AttributeDict() : dictA(v)));
          values.push_back(v);
        }
        s.replaceCharacters(Range(start, length), piece);
        text.replace(start, length, piece.string());
        model.erase(model.begin() + start, model.begin() + start + length);
        model.insert(model.begin() + start, values.begin(), values.end());
        break;
      }
      default: {
        // Reads: the longest stretch of the value around an index.
        if (n == 0) break;
        const int i = pick(n);
        Range r;
        const QVariant v = s.attribute(keyA(), i, &r, Range(0, n));
        ASSERT_EQ(v.isValid() ? v.toInt() : -1, model[size_t(i)]);
        int lo = i, hi = i + 1;
        while (lo > 0 && model[size_t(lo - 1)] == model[size_t(i)]) --lo;
        while (hi < n && model[size_t(hi)] == model[size_t(i)]) ++hi;
        ASSERT_EQ(r, Range::fromBounds(lo, hi)) << "step " << step;
      }
    }
    ASSERT_EQ(s.string(), text) << "step " << step;
    ASSERT_EQ(s.length(), qsizetype(model.size()));
  }
  ASSERT_GT(s.runs().size(), 300u);  // the text spans several chunks of runs
  // Runs tile the text, neighbours differ, and every character reads its model value.
  qsizetype offset = 0;
  const auto runs = s.runs();
  for (size_t r = 0; r < runs.size(); ++r) {
    if (r > 0) {
      EXPECT_FALSE(runs[r].attributes == runs[r - 1].attributes);
    }
    for (qsizetype i = 0; i < runs[r].length; ++i, ++offset) {
      EXPECT_EQ(runs[r].attributes.get<int>(keyA()).value_or(-1), model[size_t(offset)]);
      Range eff;
      s.attributesAt(offset, &eff);
      EXPECT_EQ(eff.location, offset - i);
    }
  }
  EXPECT_EQ(offset, s.length());
}
