// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginContributions.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "tests/support/PluginFailure.h"

namespace nv {
using nv::testing::decodeFailure;
using nv::testing::failureOf;
using nv::testing::noFailure;
using nv::testing::PluginFailure;

namespace {

using Shortcut = PluginContributions::Shortcut;
using Modifier = Shortcut::Modifier;
using Completion = PluginContributions::Completion;
using Block = PluginContributions::Block;
using Inline = PluginContributions::Inline;

// The single failure shared by all content rules: whichever entry breaks a rule, the code, the
// path "/contributions" and the message stay the same.
PluginFailure invalidContributions() {
  return {plugincode::invalidContributions, "/contributions", "Invalid plugin editor contributions."};
}

// Runs the operation and tells whether it went through. A failure has to be exactly
// invalidContributions; any other one fails the test here, so a wrong error cannot pass for an
// expected refusal.
template <typename Operation>
bool accepted(Operation&& operation) {
  const PluginFailure failure = failureOf(operation);
  EXPECT_TRUE(failure == noFailure() || failure == invalidContributions());
  return failure == noFailure();
}

// Triggers run ";c0", ";c1" and so on, all different, so a list built here can break the limit on
// its length but not the rule against repeated triggers. A count of 0 gives an empty list that is
// present, not an absent one.
std::vector<Completion> completions(int count) {
  std::vector<Completion> list;
  for (int i = 0; i < count; ++i) list.push_back(Completion::make(QString(";c%1").arg(i), "x", "X"));
  return list;
}

}  // namespace

TEST(PluginContributions, ShortcutsKeepModifiersSortedAndCompareAsSets) {
  const Shortcut a = Shortcut::make("k", {Modifier::shift, Modifier::option, Modifier::command});
  const Shortcut b = Shortcut::make("k", {Modifier::command, Modifier::option, Modifier::shift});
  EXPECT_EQ(a.modifiers(), (std::vector{Modifier::command, Modifier::option, Modifier::shift}));
  EXPECT_EQ(a, b);
  // Equal shortcuts must hash alike, with the default seed and with a given one, or hashed
  // containers would keep both as separate entries.
  EXPECT_EQ(qHash(a), qHash(b));
  EXPECT_EQ(qHash(a, 7), qHash(b, 7));
  EXPECT_NE(a, Shortcut::make("k", {Modifier::command, Modifier::option}));
  EXPECT_EQ(Shortcut::make("7", {Modifier::control, Modifier::command}).modifiers(),
            (std::vector{Modifier::command, Modifier::control}));
  EXPECT_EQ(writeJSON(a.toJSON()), R"({"key":"k","modifiers":["command","option","shift"]})");

  // A valid set holds command together with control or option; shift may be added but does not
  // replace either, so command with shift is refused. A repeated modifier is refused and not
  // merged. The key is a single character: "k" here and "7" above pass, while upper case, two
  // characters, none and "-" do not.
  const struct {
    const char* key;
    std::vector<Modifier> modifiers;
    bool valid;
  } cases[] = {
      {"k", {Modifier::command, Modifier::control, Modifier::option, Modifier::shift}, true},
      {"k", {Modifier::command, Modifier::shift}, false},
      {"k", {Modifier::command, Modifier::command, Modifier::option}, false},
      {"k", {Modifier::option, Modifier::control}, false},
      {"k", {}, false},
      {"K", {Modifier::command, Modifier::option}, false},
      {"kk", {Modifier::command, Modifier::option}, false},
      {"", {Modifier::command, Modifier::option}, false},
      {"-", {Modifier::command, Modifier::option}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(accepted([&] { Shortcut::make(c.key, c.modifiers); }), c.valid) << c.key << " " << c.modifiers.size();

  // Reading sorts too; an unknown modifier name is a shape error.
  EXPECT_EQ(strictDecode<Shortcut>(R"({"key":"k","modifiers":["shift","option","command"]})", 1024), a);
  // The path points at the offending element: "alt" is at index 1, hence "/modifiers/1". Shape
  // errors keep their own code and place, unlike the rule failures that accepted checks.
  EXPECT_EQ(decodeFailure<Shortcut>(R"({"key":"k","modifiers":["command","alt"]})"),
            PluginFailure(plugincode::invalidJson, "/modifiers/1"));
}

TEST(PluginContributions, EntryRules) {
  // Four bytes of "a", tab, "b" and line feed plus 4092 letters make 4096. All are ASCII, so
  // characters and UTF-8 bytes agree, and one more "x" gives the 4097 of the refused case.
  const QString insert4096 = "a\tb\n" + QString(4092, u'x');
  const struct {
    const char* name;
    // Held as a function so that nothing is built until the loop calls it inside accepted; a value
    // built in the table itself would throw before any check ran.
    std::function<void()> make;
    bool valid;
  } cases[] = {
      {"trigger ;d", [] { Completion::make(";d", "x", "X"); }, true},
      {"trigger ;a-b_c", [] { Completion::make(";a-b_c", "x", "X"); }, true},
      {"trigger of 32 after ;", [] { Completion::make(";" + QString(32, u'a'), "x", "X"); }, true},
      {"trigger of 33 after ;", [] { Completion::make(";" + QString(33, u'a'), "x", "X"); }, false},
      {"trigger without ;", [] { Completion::make("d", "x", "X"); }, false},
      {"trigger ;D", [] { Completion::make(";D", "x", "X"); }, false},
      {"trigger ;1a", [] { Completion::make(";1a", "x", "X"); }, false},
      {"insert of lines and tabs, 4096 bytes", [&] { Completion::make(";d", insert4096, "X"); }, true},
      {"insert of 4097 bytes", [&] { Completion::make(";d", insert4096 + "x", "X"); }, false},
      {"insert of spaces only", [] { Completion::make(";d", "   ", "X"); }, false},
      {"label with a line feed", [] { Completion::make(";d", "x", "X\nY"); }, false},
      {"language norvel-chart", [] { Block::make("norvel-chart", Block::Renderer::script); }, true},
      {"language norvel-a-b", [] { Block::make("norvel-a-b", Block::Renderer::text); }, true},
      {"language chart", [] { Block::make("chart", Block::Renderer::text); }, false},
      {"bare prefix", [] { Block::make("norvel-", Block::Renderer::text); }, false},
      {"language norvel-Chart", [] { Block::make("norvel-Chart", Block::Renderer::text); }, false},
      {"language norvel-1a", [] { Block::make("norvel-1a", Block::Renderer::text); }, false},
      {"inline badge-1", [] { Inline::make("badge-1", Inline::Style::badge); }, true},
      {"inline 1badge", [] { Inline::make("1badge", Inline::Style::badge); }, false},
      {"inline a_b", [] { Inline::make("a_b", Inline::Style::badge); }, false},
  };
  for (const auto& c : cases) EXPECT_EQ(accepted(c.make), c.valid) << c.name;
}

TEST(PluginContributions, WholeObjectRules) {
  const Shortcut shortcut = Shortcut::make("k", {Modifier::command, Modifier::option});
  std::vector<Block> nineBlocks;
  std::vector<Inline> nineInline;
  // Each name differs by its number, so the nine-entry lists can be refused only for their length.
  for (int i = 0; i < 9; ++i) {
    nineBlocks.push_back(Block::make(QString("norvel-b%1").arg(i), Block::Renderer::table));
    nineInline.push_back(Inline::make(QString("i%1").arg(i), Inline::Style::muted));
  }
  const std::vector<Block> eightBlocks(nineBlocks.begin(), nineBlocks.begin() + 8);
  const std::vector<Inline> eightInline(nineInline.begin(), nineInline.begin() + 8);
  // Holds ";c0", ";c1" and then ";c1" again with another insert and label, which shows that the
  // trigger alone makes a duplicate.
  std::vector<Completion> repeated = completions(2);
  repeated.push_back(Completion::make(";c1", "y", "Y"));
  const struct {
    const char* name;
    std::function<void()> make;
    bool valid;
  } cases[] = {
      {"nothing", [] { PluginContributions::make(std::nullopt); }, false},
      {"only empty lists",
       [] { PluginContributions::make(std::nullopt, completions(0), std::vector<Block>{}, std::vector<Inline>{}); },
       false},
      {"a shortcut alone", [&] { PluginContributions::make(shortcut); }, true},
      {"16 completions", [] { PluginContributions::make(std::nullopt, completions(16)); }, true},
      {"17 completions", [] { PluginContributions::make(std::nullopt, completions(17)); }, false},
      {"8 blocks and 8 inline", [&] { PluginContributions::make(std::nullopt, {}, eightBlocks, eightInline); }, true},
      {"9 blocks", [&] { PluginContributions::make(std::nullopt, {}, nineBlocks); }, false},
      {"9 inline", [&] { PluginContributions::make(std::nullopt, {}, {}, nineInline); }, false},
      {"repeated trigger", [&] { PluginContributions::make(std::nullopt, repeated); }, false},
      {"repeated language",
       [&] {
         // The first block is "norvel-b0" drawn as a table and the second has the same language
         // drawn as text, so a different renderer does not make the language unique.
         PluginContributions::make(std::nullopt, {},
                                   std::vector{eightBlocks[0], Block::make("norvel-b0", Block::Renderer::text)});
       },
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(accepted(c.make), c.valid) << c.name;
}

TEST(PluginContributions, DecodesStrictlyAndWritesBack) {
  // The member order here matters, because the written form is compared with these bytes below:
  // shortcut, completions, blocks, inline, and the modifiers in sorted order. Inside the raw
  // string "\n" and "\t" are JSON escapes, which decoding turns into a real line feed and tab.
  const QByteArray json = R"({"shortcut":{"key":"k","modifiers":["command","control"]},)"
                          R"("completions":[{"trigger":";d","insert":"a\n\tb","label":"Date"}],)"
                          R"("blocks":[{"language":"norvel-chart","renderer":"barChart"}],)"
                          R"("inline":[{"name":"tag","style":"badge"}]})";
  const PluginContributions contributions = strictDecode<PluginContributions>(json, 1 << 20);
  // The modifiers are given here in the reverse of the order in the JSON. Both sides sort them, so
  // the objects still compare equal and the written bytes match.
  const PluginContributions built =
      PluginContributions::make(Shortcut::make("k", {Modifier::control, Modifier::command}),
                                std::vector{Completion::make(";d", "a\n\tb", "Date")},
                                std::vector{Block::make("norvel-chart", Block::Renderer::barChart)},
                                std::vector{Inline::make("tag", Inline::Style::badge)});
  EXPECT_EQ(contributions, built);
  EXPECT_EQ(writeJSON(built.toJSON()), json);
  // An absent list is left out and an empty one is kept.
  const PluginContributions sparse =
      strictDecode<PluginContributions>(R"({"blocks":[],"inline":[{"name":"tag","style":"muted"}]})", 1024);
  // Absence has to survive reading: were the missing list turned into an empty one, the next check
  // would find "completions":[] in the output.
  EXPECT_FALSE(sparse.completions().has_value());
  EXPECT_EQ(writeJSON(sparse.toJSON()), R"({"blocks":[],"inline":[{"name":"tag","style":"muted"}]})");

  // Two kinds of failure meet here. Shape errors carry the path of the value or object at fault:
  // the empty path for an unknown member of the root, "/completions/0" for the entry that lacks
  // its label. Broken content rules, such as the name "A" or an object with nothing in it, come
  // back as the fixed failure.
  const struct {
    const char* name;
    QByteArray json;
    PluginFailure expected;
  } cases[] = {
      {"empty object", "{}", invalidContributions()},
      {"only an empty list", R"({"completions":[]})", invalidContributions()},
      {"unknown member", R"({"inline":[{"name":"a","style":"muted"}],"menus":[]})", {plugincode::invalidFields, ""}},
      {"unknown renderer",
       R"({"blocks":[{"language":"norvel-a","renderer":"svg"}]})",
       {plugincode::invalidJson, "/blocks/0/renderer"}},
      {"unknown style", R"({"inline":[{"name":"a","style":"bold"}]})", {plugincode::invalidJson, "/inline/0/style"}},
      {"null shortcut", R"({"shortcut":null})", {plugincode::invalidJson, "/shortcut"}},
      {"completion missing a label",
       R"({"completions":[{"trigger":";d","insert":"x"}]})",
       {plugincode::invalidFields, "/completions/0"}},
      {"entry rule at the fixed path", R"({"inline":[{"name":"A","style":"muted"}]})", invalidContributions()},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeFailure<PluginContributions>(c.json), c.expected) << c.name;
}

}  // namespace nv
