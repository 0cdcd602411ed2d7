// SPDX-License-Identifier: GPL-3.0-or-later
// The editor contributions gathered from the installed plugins' manifests:
// enabled plugins only, the first declaration of a key wins, and the tables
// stop at their limits. Inline styles become syntax extensions that the
// engine parses, styles and writes as HTML.
#include <gtest/gtest.h>

#include "App/pluginpanels/PluginEditorContributions.h"
#include "App/pluginpanels/PluginInlineExtension.h"
#include "Editor/plugins/InstalledPlugin.h"
#include "MarkdownEngine/html/render/MarkdownHTMLRenderer.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "tests/support/BuiltInTestSupport.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using C = PluginContributions;

// What a test plugin declares, filled by position: {{}, {}, {style}} declares an inline style and
// nothing else.
struct Declared {
  std::vector<C::Completion> completions;
  std::vector<C::Block> blocks;
  std::vector<C::Inline> styles;
};

// Each call draws a new random generation, so two plugins made from the same arguments still
// differ. A test that compares results has to reuse or copy one object.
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

// `count` table blocks "norvel-<prefix>0"…, so different prefixes never share a key.
std::vector<C::Block> blocks(const QString& prefix, int count) {
  std::vector<C::Block> list;
  for (int i = 0; i < count; ++i)
    list.push_back(C::Block::make("norvel-" + prefix + QString::number(i), C::Block::Renderer::table));
  return list;
}

// The plugins are given in the order that decides who wins, with a disabled one in the middle to
// show that it neither adds a key nor stops the ones after it.
TEST(PluginEditorContributions, EnabledPluginsFirstDeclarationWins) {
  EXPECT_EQ(PluginEditorContributions::from({}), PluginEditorContributions{});

  const InstalledPlugin first =
      plugin("com.example.first", {{C::Completion::make(";sig", "Best, Ana", "Signature")},
                                   {C::Block::make("norvel-chart", C::Block::Renderer::barChart)},
                                   {C::Inline::make("due", C::Inline::Style::badge)}});
  // Repeats the first plugin's three keys with other values, so the result shows who won. Its new
  // ";date" must still get in: a clash costs a plugin that key, not its other declarations.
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
  // A fence keeps the id and generation of the plugin it came from, next to the renderer.
  EXPECT_EQ(made.blocks.value("norvel-chart"),
            (PluginEditorContributions::Fence{"com.example.first", first.generation, C::Block::Renderer::barChart}));
  const auto due = made.inline_.constFind("due");
  // Stops the test here if the key is missing, since the iterator is dereferenced below.
  ASSERT_NE(due, made.inline_.cend());
  EXPECT_EQ(due->pluginID, "com.example.first");
  EXPECT_EQ(due->declaration.style(), C::Inline::Style::badge);

  // The same list makes an equal value; a reinstall (new generation) does not.
  EXPECT_EQ(PluginEditorContributions::from({first, off, second}), made);
  // A copy with only the generation changed, so that any difference in the result can come from
  // nothing else.
  InstalledPlugin reinstalled = first;
  reinstalled.generation = QUuid::createUuid();
  // Blocks are compared because each fence carries its plugin's generation.
  EXPECT_NE(PluginEditorContributions::from({reinstalled, off, second}).blocks, made.blocks);
}

// Five plugins offer 5 x 16 = 80 completions and 5 x 8 = 40 blocks, more than the 64 and 32 the
// tables take.
TEST(PluginEditorContributions, FullTablesTakeNoMore) {
  std::vector<InstalledPlugin> installed;
  for (int i = 0; i < 5; ++i) {
    // The prefixes "a" to "e" keep all the keys distinct, so an absent key was dropped by a limit
    // and not by a clash.
    const QString prefix = QString(QChar(u'a' + i));
    installed.push_back(plugin("com.example.p" + QString::number(i), {completions(prefix, 16), blocks(prefix, 8), {}}));
  }
  const PluginEditorContributions made = PluginEditorContributions::from(installed);
  // Four plugins fill both tables; the fifth gets nothing in.
  EXPECT_EQ(made.completions.size(), 64);
  EXPECT_EQ(made.blocks.size(), 32);
  // ";d15" is the 64th completion offered and the last that fits; ";e0" would be the 65th.
  EXPECT_TRUE(made.completions.contains(";d15"));
  EXPECT_FALSE(made.completions.contains(";e0"));
  EXPECT_FALSE(made.blocks.contains("norvel-e0"));
}

using Style = C::Inline::Style;

// The ids in the order the extensions come out, which the test compares as well.
std::vector<QString> extensionIDs(const std::vector<InstalledPlugin>& installed) {
  std::vector<QString> ids;
  for (const MarkdownExtensionRef& extension : PluginEditorContributions::from(installed).markdownExtensions())
    ids.push_back(extension->id());
  return ids;
}

// An id has the form plugin.<plugin id>.<name>.<style>, so comparing the id lists checks the
// order, the plugin that won a name and the style it brought, all at once.
TEST(PluginEditorContributions, InlineStylesBecomeExtensionsByName) {
  const InstalledPlugin a = plugin("com.example.a", {{}, {}, {C::Inline::make("zeta", Style::accent)}});
  // Declares "zeta" as the plugin above does but in another style, so the id shows whose
  // declaration was kept.
  const InstalledPlugin b = plugin(
      "com.example.b", {{}, {}, {C::Inline::make("alpha", Style::muted), C::Inline::make("zeta", Style::command)}});
  const InstalledPlugin c = plugin("com.example.c", {{}, {}, {C::Inline::make("due", Style::badge)}}, false);
  const struct {
    const char* name;
    std::vector<InstalledPlugin> installed;
    std::vector<QString> ids;
  } cases[] = {
      {"none", {}, {}},
      {"a disabled plugin adds nothing", {c}, {}},
      {"by name whatever the plugin order; the earlier plugin keeps zeta",
       {a, c, b},
       {"plugin.com.example.b.alpha.muted", "plugin.com.example.a.zeta.accent"}},
      {"the other order gives zeta to b",
       {b, a},
       {"plugin.com.example.b.alpha.muted", "plugin.com.example.b.zeta.command"}},
  };
  for (const auto& test : cases) EXPECT_EQ(extensionIDs(test.installed), test.ids) << test.name;
}

TEST(PluginEditorContributions, AnInlineExtensionsSyntaxLookAndHTML) {
  const MarkdownEditorTheme& theme = MarkdownEditorTheme::defaults();
  // Builds the extension straight from a plugin id and a declaration, without a manifest or the
  // gathering step, so just the extension itself is tested.
  const auto extension = [](Style style) {
    return PluginInlineExtension({"com.example.p", C::Inline::make("due", style)});
  };
  const PluginInlineExtension badge = extension(Style::badge);
  // The declared name is part of the opening delimiter: "due" opens with "%%due:" and closes with
  // a bare "%%".
  EXPECT_EQ(badge.inlineSyntax(), InlineSyntax("%%due:", "%%", false, true, true, false));
  EXPECT_FALSE(badge.block());
  // The rendered content passes through with no element of its own around it.
  EXPECT_EQ(badge.html("<em>x</em>"), "<em>x</em>");

  using platform::AttrKey;
  // Whole dictionaries are compared, so an attribute too many fails like a missing one. Only the
  // command style carries the plugin's id, once as the link and once as the inline command.
  const struct {
    Style style;
    platform::AttributeDict attributes;
  } looks[] = {
      {Style::accent, {{AttrKey::foregroundColor, QVariant::fromValue(theme.link)}}},
      {Style::badge, {{AttrKey::backgroundColor, QVariant::fromValue(theme.highlightColor)}}},
      {Style::muted, {{AttrKey::foregroundColor, QVariant::fromValue(theme.mutedText)}}},
      {Style::command,
       {{AttrKey::foregroundColor, QVariant::fromValue(theme.link)},
        {AttrKey::underlineStyle, 1},
        {AttrKey::link, QStringLiteral("com.example.p")},
        {attr::markdownInlineCommand(), QStringLiteral("com.example.p")}}},
  };
  for (const auto& look : looks)
    EXPECT_EQ(extension(look.style).contentAttributes(theme), look.attributes) << int(look.style);
}

// Through the engine in an embeddable editor: the span's content takes the
// badge's background, an empty span is no span, and HTML keeps the content.
TEST(PluginEditorContributions, ABadgeSpanInTheEditorAndInHTML) {
  // One span with content and one without, in the same paragraph, so both are styled in the same
  // pass.
  const QString text = QStringLiteral("Due %%due:Friday%% and %%due:%% here\n");
  const std::vector<MarkdownExtensionRef> plugins =
      PluginEditorContributions::from({plugin("com.example.p", {{}, {}, {C::Inline::make("due", Style::badge)}})})
          .markdownExtensions();
  test::WrapperHost host(text);
  // The plugin's extensions are added behind the built-in ones, and the same list later renders
  // the HTML, so editor and export are tested with one syntax.
  std::vector<MarkdownExtensionRef> extensions = test::builtInExtensions();
  extensions.insert(extensions.end(), plugins.begin(), plugins.end());
  // Set before make(), so the editor is built with the plugin's syntax already in its
  // configuration.
  host.wrapper.configuration.extensions = extensions;
  host.make();
  ASSERT_TRUE(host.show());
  host.update();
  const platform::Color highlight = host.wrapper.configuration.theme.highlightColor;
  // The offsets come from the source string, which works because the text storage keeps the
  // delimiters as characters.
  const auto background = [&](qsizetype index) {
    return host.view().textStorage().attribute(platform::AttrKey::backgroundColor, index).value<platform::Color>();
  };
  const qsizetype friday = text.indexOf("Friday");
  // Styling may arrive later, so the test waits for it; the negative checks below would pass on
  // unstyled text without proving anything.
  ASSERT_TRUE(testwait::until([&] { return background(friday) == highlight; }));
  // Five characters on is the "y", the last letter, so the background covers the word to its end.
  EXPECT_EQ(background(friday + 5), highlight);
  // Three characters into "%%due:%%" is the "u" of the empty span, which must stay plain text.
  EXPECT_NE(background(text.indexOf("%%due:%%") + 3), highlight);
  EXPECT_NE(background(text.indexOf(" here")), highlight);

  const QString html = MarkdownHTMLRenderer::html("Due %%due:Friday%%", extensions, {},
                                                  DirectiveRegistrySettings::defaults(), {}, std::nullopt);
  EXPECT_EQ(html.trimmed(), "<p>Due Friday</p>");
  // With nothing between its delimiters the span is not recognised, and they come out literally.
  EXPECT_TRUE(MarkdownHTMLRenderer::html("Due %%due:%%", extensions, {}, DirectiveRegistrySettings::defaults(), {},
                                         std::nullopt)
                  .contains("%%due:%%"));
}

}  // namespace
}  // namespace nv
