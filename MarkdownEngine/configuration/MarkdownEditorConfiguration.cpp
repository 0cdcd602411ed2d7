// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"

namespace nv {

// Gathers the editor's settings into one value, either from a full set of arguments or from the
// defaults of each part. Arguments are taken by value under the members' own names, so in each
// initialiser the outer name is the member and the inner one the parameter; several are moved to
// spare a second copy. Members without a parameter keep the initial values given in the class and
// are set afterwards by assignment. Arguments are matched by position, so a new parameter must be
// put at the same place in the declaration, the definition and the call in defaults().
MarkdownEditorConfiguration::MarkdownEditorConfiguration(
    MarkdownEditorTheme theme, MarkdownEditorServices services, MarkerStyle markers, CodeBlockStyle codeBlock,
    InlineCodeStyle inlineCode, TableStyle table, ListStyle lists, TaskCheckboxStyle taskCheckbox,
    HeadingStyle headings, ImageEmbedStyle imageEmbed, BlockLatexStyle blockLatex, InlineLatexStyle inlineLatex,
    BlockquoteStyle blockquote, ThematicBreakStyle thematicBreak, LinkStyle link, ParagraphStyle paragraph,
    OverscrollPolicy overscroll, DragSelectionPolicy dragSelection, SafeAreaInsets safeAreaInsets,
    ScrollersPolicy scrollers, TextInsets textInsets, std::optional<double> readingWidth,
    bool rendersTablesDuringLiveResize, SpellCheckingPolicy spellChecking, HeightBehavior heightBehavior,
    bool rawSourceMode, std::vector<MarkdownExtensionRef> extensions, bool cursorFollowsSpanInk,
    std::vector<MarkdownDirectiveRef> directives, DirectiveRegistrySettings directiveSettings)
    : theme(std::move(theme)),
      services(std::move(services)),
      markers(markers),
      codeBlock(std::move(codeBlock)),
      inlineCode(inlineCode),
      table(table),
      lists(lists),
      taskCheckbox(std::move(taskCheckbox)),
      headings(std::move(headings)),
      imageEmbed(imageEmbed),
      blockLatex(blockLatex),
      inlineLatex(inlineLatex),
      blockquote(blockquote),
      thematicBreak(std::move(thematicBreak)),
      link(link),
      paragraph(paragraph),
      overscroll(overscroll),
      dragSelection(dragSelection),
      safeAreaInsets(safeAreaInsets),
      scrollers(scrollers),
      textInsets(textInsets),
      readingWidth(readingWidth),
      rendersTablesDuringLiveResize(rendersTablesDuringLiveResize),
      spellChecking(spellChecking),
      heightBehavior(heightBehavior),
      rawSourceMode(rawSourceMode),
      extensions(std::move(extensions)),
      cursorFollowsSpanInk(cursorFollowsSpanInk),
      directives(std::move(directives)),
      directiveSettings(std::move(directiveSettings)) {}

MarkdownEditorConfiguration MarkdownEditorConfiguration::defaults() {
  // The bare values near the end mean, in order: no reading width, tables rendered during live
  // resize, raw source mode off, no extensions, the cursor not following span ink, and no
  // directives. C++ builds a local static once even when several threads arrive together.
  static const MarkdownEditorConfiguration configuration(
      MarkdownEditorTheme::defaults(), MarkdownEditorServices::defaults(), MarkerStyle::defaults(),
      CodeBlockStyle::defaults(), InlineCodeStyle::defaults(), TableStyle::defaults(), ListStyle::defaults(),
      TaskCheckboxStyle::defaults(), HeadingStyle::defaults(), ImageEmbedStyle::defaults(), BlockLatexStyle::defaults(),
      InlineLatexStyle::defaults(), BlockquoteStyle::defaults(), ThematicBreakStyle::defaults(), LinkStyle::defaults(),
      ParagraphStyle::defaults(), OverscrollPolicy::defaults(), DragSelectionPolicy::defaults(),
      SafeAreaInsets::defaults(), ScrollersPolicy::defaults(), TextInsets::defaults(), std::nullopt, true,
      SpellCheckingPolicy::defaults(), HeightBehavior::scrolls, false, {}, false, {},
      DirectiveRegistrySettings::defaults());
  // The caller gets its own copy, so assigning to its members leaves the shared defaults as they
  // were.
  return configuration;
}

}  // namespace nv
