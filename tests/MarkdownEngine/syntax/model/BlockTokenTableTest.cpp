// SPDX-License-Identifier: GPL-3.0-or-later
// The shared block-and-token table against a plain list kept beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "MarkdownEngine/syntax/model/BlockTokenTable.h"
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"

namespace nv {
namespace {

using platform::Range;

// A block of `length` units with `tokens` tokens (none when 0), each
// marking its first unit, its content and its last unit.
ParsedBlock makeBlock(qsizetype length, qsizetype tokens, std::mt19937& rng) {
  // With tokens to place, length must be at least 1, or the draw of a start from 0 to length - 1
  // would have an empty range.
  ParsedBlock block{std::bernoulli_distribution(0.5)(rng) ? BlockKind::paragraph() : BlockKind::heading(), length, {}};
  for (qsizetype i = 0; i < tokens; ++i) {
    const qsizetype at = std::uniform_int_distribution<qsizetype>(0, length - 1)(rng);
    // The size is capped by what is left of the block, so no token crosses its end: in a block of
    // 10 units, a start of 7 allows sizes 1 to 3. The containment checks in expectSame rely on
    // this.
    const qsizetype size = std::uniform_int_distribution<qsizetype>(1, length - at)(rng);
    MarkdownToken token{MarkdownTokenKind::bold(), Range(at, size), Range(at, size), {Range(at, 1)}, std::nullopt};
    // Small tokens keep no link destination, so the table has to store the optional range both set
    // and unset. A token Range(7, 3) gets Range(8, 1).
    if (size > 2) token.linkDestinationRange = Range(at + 1, size - 2);
    block.tokens.append(token);
  }
  return block;
}

// The generator is passed by reference, so successive calls give different blocks while the whole
// run stays repeatable from the test's seed.
std::vector<ParsedBlock> randomBlocks(qsizetype count, std::mt19937& rng) {
  std::vector<ParsedBlock> blocks;
  for (qsizetype i = 0; i < count; ++i) {
    // Runs of blocks without tokens, so empty chunks and groups of tokens occur.
    const qsizetype tokens = std::bernoulli_distribution(0.3)(rng) ? 0 : std::uniform_int_distribution(0, 4)(rng);
    // Lengths start at 1, so no block is empty and each offset in the text belongs to exactly one
    // block.
    blocks.push_back(makeBlock(std::uniform_int_distribution<qsizetype>(1, 40)(rng), tokens, rng));
  }
  return blocks;
}

struct Flat {
  Blocks blocks;
  TokenList tokens;
};

// Model tokens are placed relative to their block, flat ones relative to the text. After a first
// block of 5 units, a token at 2 in the second block lands at 7.
Flat flatten(const std::vector<ParsedBlock>& model) {
  Flat flat;
  qsizetype start = 0;
  for (const ParsedBlock& block : model) {
    flat.blocks.append(Block{block.kind, Range(start, block.length)});
    for (const MarkdownToken& token : block.tokens) flat.tokens.append(token.shifted(start));
    start += block.length;
  }
  return flat;
}

// Every way of reading the table gives what the plain list holds.
void expectSame(const BlockTokenTable& table, const std::vector<ParsedBlock>& model) {
  const Flat flat = flatten(model);
  ASSERT_EQ(table.blockCount(), flat.blocks.size());
  ASSERT_EQ(table.tokenCount(), flat.tokens.size());
  ASSERT_EQ(table.length(), flat.blocks.isEmpty() ? 0 : flat.blocks.last().range.end());
  ASSERT_EQ(table.blocks(), flat.blocks);
  ASSERT_EQ(table.tokens(), flat.tokens);
  // The probes have their own generator with a fixed seed, so checking a table does not change the
  // edits the calling test draws next.
  std::mt19937 rng(7);
  // An empty list skips the probes, since there is no index or offset to draw.
  for (int probe = 0; probe < 50 && !flat.blocks.isEmpty(); ++probe) {
    const qsizetype b = std::uniform_int_distribution<qsizetype>(0, flat.blocks.size() - 1)(rng);
    ASSERT_EQ(table.block(b), flat.blocks[b]);
    ASSERT_EQ(table.parsedBlock(b), model[std::size_t(b)]);
    const qsizetype offset = std::uniform_int_distribution<qsizetype>(0, table.length() - 1)(rng);
    ASSERT_TRUE(flat.blocks[table.blockHolding(offset)].range.contains(offset)) << offset;
    // A list can hold blocks but no tokens; the token probes below would then have nothing to draw
    // from.
    if (flat.tokens.isEmpty()) continue;
    const qsizetype t = std::uniform_int_distribution<qsizetype>(0, flat.tokens.size() - 1)(rng);
    ASSERT_EQ(table.token(t), flat.tokens[t]);
    ASSERT_TRUE(flat.blocks[table.blockOfToken(t)].range.contains(flat.tokens[t].range)) << t;
    ASSERT_EQ(table.position(table.blockOfToken(t)).firstToken <= t, true);
  }
  // An offset past the end gives the last block. For an empty table the answer is 0, which is not
  // a valid block index.
  EXPECT_EQ(table.blockHolding(table.length() + 5), std::max<qsizetype>(flat.blocks.size() - 1, 0));
}

TEST(BlockTokenTable, ReplacementsAgreeWithAPlainList) {
  std::mt19937 rng(2026);
  // Sizes around one chunk, one group and several groups.
  for (const qsizetype size : {0, 1, 63, 64, 200, 4100, 20000}) {
    std::vector<ParsedBlock> model = randomBlocks(size, rng);
    BlockTokenTable table(model);
    expectSame(table, model);
    // Edits build on one another, so later steps start from a table already shaped by earlier
    // replacements.
    for (int step = 0; step < 40; ++step) {
      const auto total = qsizetype(model.size());
      const qsizetype first = std::uniform_int_distribution<qsizetype>(0, total)(rng);
      // Mostly small edits, now and then a wide one across chunks and groups.
      const qsizetype widest = std::bernoulli_distribution(0.1)(rng) ? 5000 : 3;
      // Capping at total - first keeps the replaced run inside the list. When first equals total
      // the count is 0 and the step only appends.
      const qsizetype count = std::uniform_int_distribution<qsizetype>(0, std::min(widest, total - first))(rng);
      const auto added = randomBlocks(std::uniform_int_distribution<qsizetype>(0, widest)(rng), rng);

      // Both copies must be taken before the edit, because table and model are overwritten below.
      const BlockTokenTable before = table;
      const std::vector<ParsedBlock> kept = model;
      table = table.replacing(first, count, added);
      // Erasing first and then inserting at the same index does to the plain list what replacing
      // does in one call.
      model.erase(model.begin() + first, model.begin() + first + count);
      model.insert(model.begin() + first, added.begin(), added.end());
      ASSERT_NO_FATAL_FAILURE(expectSame(table, model)) << "size " << size << " step " << step;
      // The table it came from is unchanged.
      ASSERT_NO_FATAL_FAILURE(expectSame(before, kept));
    }
  }
}

TEST(BlockTokenTable, IteratorsWalkAndJump) {
  std::mt19937 rng(5);
  const std::vector<ParsedBlock> model = randomBlocks(9000, rng);
  const MarkdownTokens tokens{BlockTokenTable(model)};
  // The block list is built from the table the tokens hold, so both views read the same data.
  const BlockList blocks{tokens.table()};
  const Flat flat = flatten(model);

  EXPECT_EQ(tokens, MarkdownTokens(flat.tokens));
  EXPECT_EQ(blocks, flat.blocks);
  EXPECT_EQ(tokens.end() - tokens.begin(), flat.tokens.size());
  // These fixed positions need enough entries: a block has 0.7 * 2 = 1.4 tokens on average, so
  // 9000 blocks give about 12,600.
  EXPECT_EQ(*(tokens.begin() + 1234), flat.tokens[1234]);
  EXPECT_EQ((tokens.end() - 1)[0], flat.tokens.last());
  EXPECT_EQ(blocks.begin()[4321], flat.blocks[4321]);

  // A search over the tokens finds what a search over the plain list finds.
  for (const qsizetype location : {qsizetype(0), qsizetype(777), flat.blocks.last().range.end()}) {
    const auto byLocation = [](const MarkdownToken& token, qsizetype l) { return token.range.location < l; };
    EXPECT_EQ(std::lower_bound(tokens.begin(), tokens.end(), location, byLocation) - tokens.begin(),
              std::lower_bound(flat.tokens.begin(), flat.tokens.end(), location, byLocation) - flat.tokens.begin());
  }
}

TEST(BlockTokenTable, EmptyAndPlainLists) {
  const MarkdownTokens none;
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(none.begin(), none.end());
  EXPECT_EQ(none, MarkdownTokens(TokenList{}));

  const MarkdownToken token{MarkdownTokenKind::italic(), Range(4, 3), Range(5, 1), {Range(4, 1), Range(6, 1)}, {}};
  const MarkdownTokens plain{token};
  ASSERT_EQ(plain.size(), 1);
  EXPECT_EQ(plain[0], token);
  EXPECT_EQ(plain.toList(), TokenList{token});
  EXPECT_NE(plain, none);

  // Removing every block leaves an empty table; adding to one fills it.
  std::mt19937 rng(1);
  const BlockTokenTable table(randomBlocks(10, rng));
  // The result is a new table, so a second replacement can be chained on the emptied one, with 0
  // as the only valid place to insert.
  const BlockTokenTable emptied = table.replacing(0, 10, {});
  EXPECT_EQ(emptied.blockCount(), 0);
  EXPECT_EQ(emptied.length(), 0);
  EXPECT_EQ(emptied.replacing(0, 0, randomBlocks(3, rng)).blockCount(), 3);
}

}  // namespace
}  // namespace nv
