// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"

namespace nv {

using platform::Color;
using platform::SystemColor;

// Builds, compares and queries the editor's set of colours. The constructor fills the twelve named
// colours and leaves calloutColors empty; color() looks in that map first and otherwise asks
// callout::color. The parameters share one type, so two swapped arguments still compile and only
// show as wrongly coloured elements.
MarkdownEditorTheme::MarkdownEditorTheme(Color bodyText, Color mutedText, Color disabledText, Color headingMarker,
                                         Color link, Color incompleteLink, Color findMatchHighlight,
                                         Color findCurrentMatchHighlight, Color latexLightModeText,
                                         Color latexDarkModeText, Color strikethroughColor, Color highlightColor)
    : bodyText(bodyText),
      mutedText(mutedText),
      disabledText(disabledText),
      headingMarker(headingMarker),
      link(link),
      incompleteLink(incompleteLink),
      findMatchHighlight(findMatchHighlight),
      findCurrentMatchHighlight(findCurrentMatchHighlight),
      latexLightModeText(latexLightModeText),
      latexDarkModeText(latexDarkModeText),
      strikethroughColor(strikethroughColor),
      highlightColor(highlightColor) {}

MarkdownEditorTheme MarkdownEditorTheme::defaults() {
  // The arguments are positional: gray is the heading marker, the two yellows are the find
  // matches, black and white are the LaTeX text for light and dark mode, and orange at 0.4 alpha
  // is the highlight.
  static const MarkdownEditorTheme theme(
      Color::system(SystemColor::labelColor), Color::system(SystemColor::secondaryLabelColor),
      Color::system(SystemColor::tertiaryLabelColor), Color::gray(), Color::system(SystemColor::linkColor),
      Color::system(SystemColor::systemBlue), Color::system(SystemColor::systemYellow),
      Color::system(SystemColor::systemYellow), Color::black(), Color::whiteColor(),
      Color::system(SystemColor::labelColor), Color::system(SystemColor::systemOrange).withAlphaComponent(0.4));
  return theme;
}

Color MarkdownEditorTheme::color(MarkdownCallout kind) const {
  if (!calloutColors.isEmpty()) {
    // The iterator tells a missing kind from a stored colour, whereas QHash::value() would return
    // a default-constructed colour for a missing one. A partly filled map thus overrides only the
    // kinds it holds.
    auto it = calloutColors.constFind(kind);
    if (it != calloutColors.constEnd()) return *it;
  }
  return callout::color(kind);
}

// A field added to the theme must be added here as well, or themes differing only in it compare
// equal. A map that spells out a fallback colour differs from an empty one, although both draw
// alike.
bool operator==(const MarkdownEditorTheme& a, const MarkdownEditorTheme& b) {
  return a.bodyText == b.bodyText && a.mutedText == b.mutedText && a.disabledText == b.disabledText &&
         a.headingMarker == b.headingMarker && a.link == b.link && a.incompleteLink == b.incompleteLink &&
         a.findMatchHighlight == b.findMatchHighlight && a.findCurrentMatchHighlight == b.findCurrentMatchHighlight &&
         a.latexLightModeText == b.latexLightModeText && a.latexDarkModeText == b.latexDarkModeText &&
         a.strikethroughColor == b.strikethroughColor && a.highlightColor == b.highlightColor &&
         a.calloutColors == b.calloutColors;
}

}  // namespace nv
