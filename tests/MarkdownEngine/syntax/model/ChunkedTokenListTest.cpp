// SPDX-License-Identifier: GPL-3.0-or-later
// The chunked list of filed tokens against a plain list kept beside it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "MarkdownEngine/syntax/model/ChunkedTokenList.h"

namespace nv {
namespace {

using platform::Range;

// The index is a token's number as filed, not its position in the list; numbers rise from entry to
// entry but may skip.
struct ModelEntry {
  qsizetype index = 0;
  MarkdownToken token;
};
using Model = std::vector<ModelEntry>;

// An inline code span over [at, at + length) with its two markers.
MarkdownToken codeSpan(qsizetype at, qsizetype length) {
  // The length must be at least 2 to hold both markers. At 10 with length 6 the content is
  // Range(11, 4) and the markers sit at 10 and 15; length 2 leaves empty content.
  return {MarkdownTokenKind::inlineCode(),
          Range(at, length),
          Range(at + 1, length - 2),
          {Range(at, 1), Range(at + length - 1, 1)},
          std::nullopt};
}

// `count` entries from index `index` and unit `at` on, spaced apart.
Model spans(qsizetype count, qsizetype index, qsizetype at, std::mt19937& rng) {
  Model model;
  for (qsizetype i = 0; i < count; ++i) {
    // The step comes before the entry is made, so the first index is 1 to 3 above the one passed
    // in. Callers pass one less than the lowest index they allow, such as -1 for a list that may
    // start at 0.
    index += std::uniform_int_distribution<qsizetype>(1, 3)(rng);
    // A gap of 0 lets tokens touch, but they never overlap, so starts and ends both rise along the
    // list.
    at += std::uniform_int_distribution<qsizetype>(0, 4)(rng);
    const qsizetype length = std::uniform_int_distribution<qsizetype>(2, 6)(rng);
    model.push_back({index, codeSpan(at, length)});
    at += length;
  }
  return model;
}

ChunkedTokenList listOf(const Model& model) {
  ChunkedTokenList list;
  for (const ModelEntry& entry : model) list.append(entry.index, entry.token);
  return list;
}

void expectSame(const ChunkedTokenList& list, const Model& model) {
  ASSERT_EQ(list.size(), qsizetype(model.size()));
  TokenList tokens;
  for (std::size_t i = 0; i < model.size(); ++i) {
    ASSERT_EQ(list.indexAt(qsizetype(i)), model[i].index) << i;
    ASSERT_EQ(list.at(qsizetype(i)), model[i].token) << i;
    ASSERT_EQ(list.rangeAt(qsizetype(i)), model[i].token.range) << i;
    tokens.append(model[i].token);
  }
  EXPECT_EQ(list.toList(), tokens);
  // The list may come from many edits while listOf only appends, so equality must not depend on
  // how entries are split into chunks.
  EXPECT_EQ(list, listOf(model));
  // Rebuilt chunks hold at least half a chunk, so edits do not splinter the list.
  EXPECT_LE(list.chunkCount(), 2 * list.size() / ChunkedTokenList::chunkLimit + 2);
}

// The searches against a scan of every entry, at every unit around them.
void expectSearchesMatchAScan(const ChunkedTokenList& list, const Model& model) {
  // The scan runs past the last token to cover locations after every entry; an empty model still
  // gets locations 0 to 3.
  const qsizetype end = model.empty() ? 4 : model.back().token.range.end() + 4;
  for (qsizetype location = 0; location < end; ++location) {
    // -1 is the expected answer when no token starts at or before the location.
    qsizetype last = -1;
    for (std::size_t i = 0; i < model.size(); ++i)
      if (model[i].token.range.location <= location) last = qsizetype(i);
    ASSERT_EQ(list.lastStartingAtOrBefore(location), last) << location;
    for (const qsizetype length : {0, 1, 3}) {
      const Range range(location, length);
      bool meets = false;
      for (const ModelEntry& entry : model) {
        const Range token = entry.token.range;
        // An empty range meets a token at either edge, both included: Range(10, 6) is met by the
        // empty ranges at 10 through 16.
        meets = meets || (length ? token.intersects(range) : token.location <= location && location <= token.end());
      }
      ASSERT_EQ(list.meets(range), meets) << location << "+" << length;
    }
  }
}

TEST(ChunkedTokenList, ReadsAndSearchesGiveWhatWasAppended) {
  std::mt19937 rng(3);
  for (const qsizetype count : {0, 1, 127, 128, 129, 700}) {
    SCOPED_TRACE(count);
    const Model model = spans(count, -1, 0, rng);
    const ChunkedTokenList list = listOf(model);
    expectSame(list, model);
    expectSearchesMatchAScan(list, model);
    qsizetype i = 0;
    for (auto it = list.begin(); it != list.end(); ++it, ++i) {
      ASSERT_EQ(*it, model[std::size_t(i)].token);
      ASSERT_EQ(it.index(), model[std::size_t(i)].index);
    }
    i = 0;
    for (const auto& [index, token] : list.indexed()) {
      ASSERT_EQ(index, model[std::size_t(i)].index);
      // The counter moves on only in this last assertion, since the index check above reads the
      // same model entry.
      ASSERT_EQ(token, model[std::size_t(i++)].token);
    }
    // Without this check a walk that stopped early would pass.
    ASSERT_EQ(i, count);
    // Stepping back and jumping ahead read the entries they land on.
    for (qsizetype back = count - 1; back >= 0; back -= 37)
      ASSERT_EQ(*(list.begin() + back), model[std::size_t(back)].token);
  }
}

TEST(ChunkedTokenList, RandomEditsGiveTheListOfTheEditedTokens) {
  std::mt19937 rng(11);
  Model model = spans(1500, -1, 0, rng);
  ChunkedTokenList list = listOf(model);
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    // Entries [a, b) replaced by `count` fresh ones between their neighbours.
    const auto size = qsizetype(model.size());
    // a may equal size, which makes the step an append, and b is capped so that [a, b) stays
    // inside the list.
    const qsizetype a = std::uniform_int_distribution<qsizetype>(0, size)(rng);
    const qsizetype b = std::min(size, a + std::uniform_int_distribution<qsizetype>(0, step % 7 == 0 ? 300 : 3)(rng));
    const qsizetype count = std::uniform_int_distribution<qsizetype>(0, step % 11 == 0 ? 400 : 3)(rng);
    // The list is edited by token index, not by position. If the entry before has index 10 and the
    // first kept one after has 20, then first is 11 and oldEnd 20. Fresh entries ending at index
    // 14 make newEnd 15, so indexShift is -5 and 20 becomes 15.
    const qsizetype first = a > 0 ? model[std::size_t(a - 1)].index + 1 : 0;
    const qsizetype oldEnd = b < size ? model[std::size_t(b)].index : (size ? model.back().index + 1 : 0);
    const qsizetype regionStart = a > 0 ? model[std::size_t(a - 1)].token.range.end() : 0;
    const qsizetype oldRegionEnd = b < size ? model[std::size_t(b)].token.range.location : regionStart;
    Model fresh = spans(count, first - 1, regionStart, rng);
    const qsizetype newEnd = fresh.empty() ? first : fresh.back().index + 1;
    const qsizetype newRegionEnd = fresh.empty() ? regionStart : fresh.back().token.range.end();
    const qsizetype indexShift = newEnd - oldEnd;
    // The kept tail must start at or after the end of the fresh tokens. If those end at 65 and the
    // tail began at 70, the shift is -5 plus 0 to 3, which puts it at 65 to 68.
    const qsizetype shift = newRegionEnd - oldRegionEnd + std::uniform_int_distribution<qsizetype>(0, 3)(rng);

    Model edited(model.begin(), model.begin() + a);
    edited.insert(edited.end(), fresh.begin(), fresh.end());
    for (auto it = model.begin() + b; it != model.end(); ++it)
      edited.push_back({it->index + indexShift, it->token.shifted(shift)});

    const ChunkedTokenList before = list;
    list = list.replacing(first, oldEnd, listOf(fresh), indexShift, shift);
    expectSame(list, edited);
    expectSame(before, model);
    // A fatal failure inside expectSame returns only from that helper. Stopping here keeps later
    // steps from building on a list already known to differ.
    if (HasFatalFailure() || HasFailure()) return;
    model = std::move(edited);
  }
  // The search check scans every entry at every unit, so it runs once on the final list rather
  // than after each step.
  expectSearchesMatchAScan(list, model);
}

}  // namespace
}  // namespace nv
