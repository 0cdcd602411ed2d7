// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide cache of the last block parse.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/BlockTestSupport.h"

namespace nv {
namespace {

using test::blockRegistry;

// Blocks no parse would give for the text, so a result equal to them can
// only have come from the cache.
Blocks marked(const QString& text) {
  Blocks blocks = BlockParser::parse(text, blockRegistry());
  for (Block& block : blocks) block.kind = BlockKind::ext("marker");
  return blocks;
}

TEST(BlockCache, UnchangedTextIsServedWithoutParsing) {
  const QString text = "# Title\n\nSome text.\n";
  BlockParser::storeCache(text, marked(text), blockRegistry().fingerprint());
  EXPECT_EQ(BlockParser::blocks(text, blockRegistry()), marked(text));
  // An equal text in another string is still a hit.
  EXPECT_EQ(BlockParser::blocks(QString::fromUtf16(u"# Title\n\nSome text.\n"), blockRegistry()), marked(text));
}

TEST(BlockCache, ChangedTextReusesTheBlocksOutsideTheWindow) {
  QString text;
  for (int i = 0; i < 20; ++i) text += "Paragraph " + QString::number(i) + "\n\n";
  BlockParser::storeCache(text, marked(text), blockRegistry().fingerprint());

  QString edited = text;
  edited.insert(edited.indexOf("Paragraph 10") + 9, "s");
  const Blocks blocks = BlockParser::blocks(edited, blockRegistry());
  const Blocks full = BlockParser::parse(edited, blockRegistry());
  ASSERT_EQ(blocks.size(), full.size());
  EXPECT_EQ(blocks.front().kind, BlockKind::ext("marker"));  // carried over
  EXPECT_EQ(blocks.back().kind, BlockKind::ext("marker"));
  EXPECT_EQ(blocks[20], full[20]);  // re-scanned: the edited paragraph

  // The result became the entry.
  EXPECT_EQ(BlockParser::blocks(edited, blockRegistry()), blocks);
}

TEST(BlockCache, AnotherRegistryIgnoresAndReplacesTheEntry) {
  const QString text = ":::\nboxed\n:::\n";
  BlockParser::storeCache(text, marked(text), blockRegistry().fingerprint());
  const Blocks plain = BlockParser::blocks(text, ExtensionRegistry::empty());
  EXPECT_EQ(test::describe(text, plain), "paragraph:3");
  // The entry now belongs to the empty registry: the marked blocks are gone.
  EXPECT_EQ(test::describe(text, BlockParser::blocks(text, blockRegistry())), "ext(box):3");
}

TEST(BlockCache, ConcurrentCallersEachGetTheirOwnText) {
  std::vector<QString> texts;
  for (int i = 0; i < 4; ++i)
    texts.push_back(QString("# Thread %1\n\n- item\n- item\n\ntext %1\n").arg(i).repeated(50));
  std::vector<std::thread> threads;
  std::vector<char> correct(texts.size(), 0);  // one byte per thread, no shared bits
  for (std::size_t i = 0; i < texts.size(); ++i) {
    threads.emplace_back([&, i] {
      bool ok = true;
      for (int round = 0; round < 50; ++round) {
        ok = ok && BlockParser::blocks(texts[i], blockRegistry()) == BlockParser::parse(texts[i], blockRegistry());
      }
      correct[i] = ok;
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_TRUE(correct[i]) << i;
}

}  // namespace
}  // namespace nv
