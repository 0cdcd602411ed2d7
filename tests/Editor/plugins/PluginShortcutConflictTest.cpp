// SPDX-License-Identifier: GPL-3.0-or-later
// Which plugin shortcuts are refused: the editor's own, and those an
// earlier plugin in name order has claimed.
#include <gtest/gtest.h>

#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/plugins/PluginShortcutConflict.h"

namespace nv {

namespace {

using Shortcut = PluginContributions::Shortcut;
using Modifier = Shortcut::Modifier;
using Conflicts = std::map<QString, PluginShortcutConflict>;

// An empty name falls back to the id, so tests that pass no name sort by id. The test of name
// order passes both, so that name and id disagree.
InstalledPlugin plugin(const QString& id, std::optional<Shortcut> shortcut, bool enabled = true,
                       const QString& name = {}) {
  PluginManifest::Declaration declaration{.id = id, .version = "1.0.0", .name = name.isEmpty() ? id : name};
  // A plugin without a shortcut keeps the declaration's defaults. One with a shortcut also gets a
  // form, the editor permission and API 4, so the manifest that carries the contribution is
  // complete.
  if (shortcut) {
    declaration.ui = PluginForm::make({});
    declaration.permissions = std::vector{PluginManifest::Permission::editor};
    declaration.api = 4;
    declaration.contributions = PluginContributions::make(shortcut);
  }
  return {.manifest = PluginManifest::make(declaration), .enabled = enabled};
}

const Shortcut commandOptionD = Shortcut::make("d", {Modifier::command, Modifier::option});

TEST(PluginShortcutConflict, AnEarlierPluginKeepsAShortcutWhateverTheInputOrder) {
  // The winner, com.a, stands third in the input, and com.none asks for no shortcut, so neither
  // may appear as a key in the result.
  const std::vector<InstalledPlugin> plugins{plugin("org.c", commandOptionD), plugin("com.b", commandOptionD),
                                             plugin("com.a", commandOptionD), plugin("com.none", std::nullopt)};
  // The map holds refused plugins alone, each with the holder of the shortcut. org.c points to
  // com.a and not to com.b, because com.b was refused and so holds nothing.
  const Conflicts expected{{"com.b", PluginShortcutConflict::plugin("com.a")},
                           {"org.c", PluginShortcutConflict::plugin("com.a")}};
  EXPECT_EQ(PluginShortcutConflict::resolve(plugins), expected);
  const std::vector<InstalledPlugin> reversed(plugins.rbegin(), plugins.rend());
  EXPECT_EQ(PluginShortcutConflict::resolve(reversed), expected);
  EXPECT_TRUE(PluginShortcutConflict::resolve({}).empty());
}

TEST(PluginShortcutConflict, TheNameDecidesNotTheId) {
  // Names sort without regard to case; equal names fall back to the id.
  const std::vector<InstalledPlugin> plugins{
      plugin("com.a", commandOptionD, true, "Zebra"), plugin("com.b", commandOptionD, true, "apple"),
      plugin("com.d", commandOptionD, true, "Banana"), plugin("com.c", commandOptionD, true, "Banana")};
  // The order is apple, Banana (com.c), Banana (com.d), Zebra, so com.b wins. By id com.a would
  // win, and with case counted com.c would, since "B" sorts before "a".
  const Conflicts expected{{"com.a", PluginShortcutConflict::plugin("com.b")},
                           {"com.c", PluginShortcutConflict::plugin("com.b")},
                           {"com.d", PluginShortcutConflict::plugin("com.b")}};
  EXPECT_EQ(PluginShortcutConflict::resolve(plugins), expected);
  const std::vector<InstalledPlugin> reversed(plugins.rbegin(), plugins.rend());
  EXPECT_EQ(PluginShortcutConflict::resolve(reversed), expected);
  // With apple gone the tie itself decides: com.c wins by its id although com.d comes first in the
  // input.
  const Conflicts tie = PluginShortcutConflict::resolve(
      {plugin("com.d", commandOptionD, true, "Banana"), plugin("com.c", commandOptionD, true, "Banana")});
  EXPECT_EQ(tie, (Conflicts{{"com.d", PluginShortcutConflict::plugin("com.c")}}));
}

TEST(PluginShortcutConflict, ADisabledPluginNeitherConflictsNorBlocks) {
  // com.a would come first if it were enabled. Disabled, it is neither refused nor named as a
  // holder, and the shortcut passes to com.b.
  const Conflicts conflicts = PluginShortcutConflict::resolve(
      {plugin("com.a", commandOptionD, false), plugin("com.b", commandOptionD), plugin("com.c", commandOptionD)});
  EXPECT_EQ(conflicts, (Conflicts{{"com.c", PluginShortcutConflict::plugin("com.b")}}));
}

TEST(PluginShortcutConflict, BuiltInShortcutsAreNeverGrantedAndClaimNothing) {
  // "w" lists its modifiers in the other order and still counts as built in, so their order does
  // not matter. The whole combination does: "s" is taken with command and option, but free once
  // control is added.
  const struct {
    const char* key;
    std::vector<Modifier> modifiers;
    bool builtIn;
  } cases[] = {
      {"s", {Modifier::command, Modifier::option}, true},
      {"w", {Modifier::option, Modifier::command}, true},
      {"a", {Modifier::command, Modifier::option}, false},
      {"v", {Modifier::command, Modifier::option, Modifier::shift}, true},
      {"b", {Modifier::command, Modifier::option, Modifier::shift}, false},
      {"f", {Modifier::command, Modifier::control}, true},
      {"t", {Modifier::command, Modifier::control}, false},
      {"s", {Modifier::command, Modifier::control, Modifier::option}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const Shortcut shortcut = Shortcut::make(c.key, c.modifiers);
    // Two plugins ask for the same combination. For a free one, com.b being refused in favour of
    // com.a also proves that com.a was granted it.
    const Conflicts conflicts = PluginShortcutConflict::resolve({plugin("com.a", shortcut), plugin("com.b", shortcut)});
    // The first plugin claims nothing when it hits a built-in, so the second
    // gets builtIn too, never plugin.
    const Conflicts expected = c.builtIn ? Conflicts{{"com.a", PluginShortcutConflict::builtIn()},
                                                     {"com.b", PluginShortcutConflict::builtIn()}}
                                         : Conflicts{{"com.b", PluginShortcutConflict::plugin("com.a")}};
    EXPECT_EQ(conflicts, expected);
  }
}

}  // namespace

}  // namespace nv
