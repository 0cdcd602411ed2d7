// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything an editor view needs besides the text and the font: colours,
// host services, the look of each element, view policies, the dialect's
// extensions and directives, and the editing modes. Hosts start from
// `defaults()` and overwrite what they care about.
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "MarkdownEngine/configuration/MarkdownCompletion.h"
#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngine/syntax/directives/DirectiveRegistrySettings.h"
#include "MarkdownEngine/syntax/directives/MarkdownDirective.h"
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "MarkdownEngine/syntax/theme/EditorViewPolicies.h"
#include "MarkdownEngine/syntax/theme/ElementStyles.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"

namespace nv {

struct MarkdownEditorConfiguration {
  enum class HeightBehavior {
    scrolls,      // the view scrolls its content
    fitsContent,  // the view grows with its content and never scrolls vertically
  };
  // True only for a scrolling view whose policy has a vertical scroller.
  static bool wantsVerticalScroller(HeightBehavior behavior, const ScrollersPolicy& policy) {
    return behavior == HeightBehavior::scrolls && policy.hasVerticalScroller;
  }

  MarkdownEditorTheme theme;
  MarkdownEditorServices services;
  MarkerStyle markers;
  CodeBlockStyle codeBlock;
  InlineCodeStyle inlineCode;
  TableStyle table;
  ListStyle lists;
  TaskCheckboxStyle taskCheckbox;
  HeadingStyle headings;
  ImageEmbedStyle imageEmbed;
  BlockLatexStyle blockLatex;
  InlineLatexStyle inlineLatex;
  BlockquoteStyle blockquote;
  ThematicBreakStyle thematicBreak;
  LinkStyle link;
  ParagraphStyle paragraph;
  OverscrollPolicy overscroll;
  DragSelectionPolicy dragSelection;
  SafeAreaInsets safeAreaInsets;
  ScrollersPolicy scrollers;
  TextInsets textInsets;
  // Width of the text column without the horizontal insets; absent: the
  // text view fills its scroll view.
  std::optional<double> readingWidth;
  bool showsHeadingFoldControls = false;
  bool rendersTablesDuringLiveResize = true;
  SpellCheckingPolicy spellChecking;
  HeightBehavior heightBehavior = HeightBehavior::scrolls;
  bool rawSourceMode = false;
  bool focusMode = false;
  bool typewriterMode = false;
  bool movesDoneTodosToBottom = false;
  // Keyed by trigger text, which begins with ";".
  QHash<QString, MarkdownCompletion> completions;
  std::vector<MarkdownExtensionRef> extensions;
  bool cursorFollowsSpanInk = false;
  std::vector<MarkdownDirectiveRef> directives;
  DirectiveRegistrySettings directiveSettings;

  // Takes thirty members; fold controls and the three modes start off and
  // the completions empty.
  MarkdownEditorConfiguration(MarkdownEditorTheme theme, MarkdownEditorServices services, MarkerStyle markers,
                              CodeBlockStyle codeBlock, InlineCodeStyle inlineCode, TableStyle table, ListStyle lists,
                              TaskCheckboxStyle taskCheckbox, HeadingStyle headings, ImageEmbedStyle imageEmbed,
                              BlockLatexStyle blockLatex, InlineLatexStyle inlineLatex, BlockquoteStyle blockquote,
                              ThematicBreakStyle thematicBreak, LinkStyle link, ParagraphStyle paragraph,
                              OverscrollPolicy overscroll, DragSelectionPolicy dragSelection,
                              SafeAreaInsets safeAreaInsets, ScrollersPolicy scrollers, TextInsets textInsets,
                              std::optional<double> readingWidth, bool rendersTablesDuringLiveResize,
                              SpellCheckingPolicy spellChecking, HeightBehavior heightBehavior, bool rawSourceMode,
                              std::vector<MarkdownExtensionRef> extensions, bool cursorFollowsSpanInk,
                              std::vector<MarkdownDirectiveRef> directives,
                              DirectiveRegistrySettings directiveSettings);

  // Built once, on first use; every call returns a copy.
  static MarkdownEditorConfiguration defaults();

  // Identifier to directive or extension; a later identifier wins.
  QHash<QString, MarkdownDirectiveRef> directivesByID() const { return nv::directivesByID(directives); }
  QHash<QString, MarkdownExtensionRef> extensionsByID() const { return nv::extensionsByID(extensions); }
};

inline size_t qHash(MarkdownEditorConfiguration::HeightBehavior behavior, size_t seed = 0) {
  return ::qHash(int(behavior), seed);
}

}  // namespace nv
