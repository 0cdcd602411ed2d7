// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours with which the Markdown engine draws a document.
#include <QHash>

#include "MarkdownEngine/syntax/theme/MarkdownCallout.h"
#include "Platform/graphics/Color.h"

namespace nv {

struct MarkdownEditorTheme {
  using Color = platform::Color;

  Color bodyText;
  Color mutedText;
  Color disabledText;
  Color headingMarker;
  Color link;
  Color incompleteLink;
  Color findMatchHighlight;
  Color findCurrentMatchHighlight;
  Color latexLightModeText;
  Color latexDarkModeText;
  Color strikethroughColor;
  Color highlightColor;
  QHash<MarkdownCallout, Color> calloutColors;

  // Takes the twelve colours in field order; no callout colours.
  MarkdownEditorTheme(Color bodyText, Color mutedText, Color disabledText, Color headingMarker, Color link,
                      Color incompleteLink, Color findMatchHighlight, Color findCurrentMatchHighlight,
                      Color latexLightModeText, Color latexDarkModeText, Color strikethroughColor,
                      Color highlightColor);

  // The built-in theme; built once, every call returns a copy.
  static MarkdownEditorTheme defaults();

  // The stored colour of the kind, else its fixed system colour.
  Color color(MarkdownCallout kind) const;

  friend bool operator==(const MarkdownEditorTheme& a, const MarkdownEditorTheme& b);
};

}  // namespace nv
