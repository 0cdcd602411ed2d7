// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the interface and the renderers take from one theme: the editor's
// colours, the code highlighter, the diagram palette, the file sidebar's
// style, the outline list's style, light or dark, and colours as
// hexadecimal text. Main thread only.
#include <QString>
#include <memory>
#include <optional>

#include "Platform/graphics/Color.h"

namespace nv {

class CodeHighlighterBridge;
struct DiagramPalette;
struct MarkdownOutlineStyle;
struct MarkdownEditorTheme;
struct SidebarStyle;
struct ThemeFile;

// The highlighter of the theme's code theme, code background, code font and
// appearance, shared by every theme with the same ones for the life of the
// process; defaultCodeHighlighter() for a theme that sets none of the first
// three. These bridges answer at once: code is plain until highlight.js has
// loaded, so the first window does not wait for it.
std::shared_ptr<CodeHighlighterBridge> codeHighlighter(const ThemeFile& theme);
// The key the theme's highlighter is shared under: "name|background|fonts|mode";
// none for a theme that takes the default highlighter.
std::optional<QString> codeHighlighterKey(const ThemeFile& theme);
// "atom-one-light" and "atom-one-dark" following the appearance.
std::shared_ptr<CodeHighlighterBridge> defaultCodeHighlighter();

// The theme's colours for diagrams; none unless it sets text and background.
std::optional<DiagramPalette> diagramPalette(const ThemeFile& theme);
// "#RRGGBB" of the colour in sRGB, a system colour resolved in `appearance`.
QString hexString(const platform::Color& color, platform::Appearance appearance = platform::Appearance::light);

// The default editor theme with the theme's colours laid over it.
MarkdownEditorTheme editorTheme(const ThemeFile& theme);
// The theme's appearance; none when it sets none.
std::optional<platform::Appearance> colorScheme(const ThemeFile& theme);
// The styled sidebar of the theme's window colours; none unless they set the
// selection, text and secondary text.
std::optional<SidebarStyle> sidebarStyle(const ThemeFile& theme);
// The outline list's colours from the theme's window colours; none (the
// list's own look) unless they set the selection, text and secondary text.
std::optional<MarkdownOutlineStyle> outlineStyle(const ThemeFile& theme);

}  // namespace nv
