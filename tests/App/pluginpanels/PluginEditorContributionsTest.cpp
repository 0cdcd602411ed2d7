// The editor contributions gathered from the installed plugins' manifests:
// enabled plugins only, the first declaration of a key wins, and the tables
// stop at their limits.
#include <gtest/gtest.h>

#include "App/pluginpanels/PluginEditorContributions.h"
#include "Editor/plugins/InstalledPlugin.h"

namespace nv {
namespace {

using C = PluginContributions;

struct Declared {
  std::vector<C::Completion> completions;
  std::vector<C::Block> blocks;
  std::vector<C::Inline> styles;
};

InstalledPlugin plugin(const QString& id, const Declared& declared, bool enabled = true) {
  return InstalledPlugin{
      PluginManifest::make({
          .id = id,
          .version = "1.0.0",
          .name = "Plugin",
          .ui = PluginForm::make({}),
          .permissions = std::vector{PluginManifest::Permission::editor},
          .api = 4,
          .contributions = C::make(std::nullopt, declared.completions, declared.blocks, declared.styles),
      }),
      QUuid::createUuid(), enabled};
}

// `count` completions ";<prefix>0"…, all with the same text.
std::vector<C::Completion> completions(const QString& prefix, int count) {
  std::vector<C::Completion> list;
  for (int i = 0; i < count; ++i)
    list.push_back(C::Completion::make(";" + prefix + QString::number(i), "text", "Label"));
  return list;
}

std::vector<C::Block> blocks(const QString& prefix, int count) {
  std::vector<C::Block> list;
  for (int i = 0; i < count; ++i)
    list.push_back(C::Block::make("norvel-" + prefix + QString::number(i), C::Block::Renderer::table));
  return list;
}

TEST(PluginEditorContributions, EnabledPluginsFirstDeclarationWins) {
  EXPECT_EQ(PluginEditorContributions::from({}), PluginEditorContributions{});

  const InstalledPlugin first =
      plugin("com.example.first", {{C::Completion::make(";sig", "Best, Ana", "Signature")},
                                   {C::Block::make("norvel-chart", C::Block::Renderer::barChart)},
                                   {C::Inline::make("due", C::Inline::Style::badge)}});
  const InstalledPlugin second =
      plugin("com.example.second",
             {{C::Completion::make(";sig", "Other", "Other"), C::Completion::make(";date", "Today", "Date")},
              {C::Block::make("norvel-chart", C::Block::Renderer::text)},
              {C::Inline::make("due", C::Inline::Style::muted)}});
  const InstalledPlugin off = plugin("com.example.off", {{C::Completion::make(";off", "x", "x")}, {}, {}}, false);

  const PluginEditorContributions made = PluginEditorContributions::from({first, off, second});
  EXPECT_EQ(made.completions.value(";sig"), (MarkdownCompletion{"Best, Ana", "Signature"}));
  EXPECT_EQ(made.completions.value(";date"), (MarkdownCompletion{"Today", "Date"}));
  EXPECT_FALSE(made.completions.contains(";off"));
  EXPECT_EQ(made.blocks.value("norvel-chart"),
            (PluginEditorContributions::Fence{"com.example.first", first.generation, C::Block::Renderer::barChart}));
  const auto due = made.inline_.constFind("due");
  ASSERT_NE(due, made.inline_.cend());
  EXPECT_EQ(due->pluginID, "com.example.first");
  EXPECT_EQ(due->declaration.style(), C::Inline::Style::badge);

  // The same list makes an equal value; a reinstall (new generation) does not.
  EXPECT_EQ(PluginEditorContributions::from({first, off, second}), made);
  InstalledPlugin reinstalled = first;
  reinstalled.generation = QUuid::createUuid();
  EXPECT_NE(PluginEditorContributions::from({reinstalled, off, second}).blocks, made.blocks);
}

TEST(PluginEditorContributions, FullTablesTakeNoMore) {
  std::vector<InstalledPlugin> installed;
  for (int i = 0; i < 5; ++i) {
    const QString prefix = QString(QChar(u'a' + i));
    installed.push_back(plugin("com.example.p" + QString::number(i), {completions(prefix, 16), blocks(prefix, 8), {}}));
  }
  const PluginEditorContributions made = PluginEditorContributions::from(installed);
  // Four plugins fill both tables; the fifth gets nothing in.
  EXPECT_EQ(made.completions.size(), 64);
  EXPECT_EQ(made.blocks.size(), 32);
  EXPECT_TRUE(made.completions.contains(";d15"));
  EXPECT_FALSE(made.completions.contains(";e0"));
  EXPECT_FALSE(made.blocks.contains("norvel-e0"));
}

}  // namespace
}  // namespace nv
