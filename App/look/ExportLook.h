// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The look of an exported page: the theme, whether the page is the white
// printing look, the typography, an editor configuration adjusted for paper
// and the reading width; with the page's colours, each with a grey fallback,
// the diagram appearance and the math theme. Main thread only (the theme
// store and the code font go through shared main-thread objects).
#include <optional>

#include "App/look/LookValues.h"
#include "App/look/Typography.h"
#include "Editor/documents/DiagramPalette.h"
#include "Editor/documents/ThemeFile.h"
#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "Platform/graphics/Color.h"

namespace nv {

struct MarkdownEditorTheme;

struct ExportLook {
  ThemeFile theme;
  bool plain = false;
  TypographySettings typography;
  MarkdownEditorConfiguration config;
  // Points; none for the window width.
  std::optional<double> readingWidth;

  // make over lookValues(defaults).
  ExportLook(bool plain, const platform::UserDefaults& defaults);
  // The theme named by "editorTheme" (the default theme when absent or not
  // loaded), the typography of `values`, the default configuration with the
  // page's adjustments, and the width of the typography.
  static ExportLook make(bool plain, const LookValues& values);

  // The theme's colour, or the sRGB grey fallback when plain or missing.
  platform::Color pageBackground() const;
  platform::Color textColor() const;
  platform::Color mutedColor() const;
  platform::Color linkColor() const;
  platform::Color codeBackground() const;
  platform::Color highlightColor() const;

  // Plain: a fixed printing palette whose accent is the theme's chrome
  // accent (else the muted colour); else the theme's diagram palette, or
  // light for a theme without one.
  DiagramAppearance diagramAppearance() const;
  // The default editor theme with both formula colours the text colour.
  MarkdownEditorTheme mathTheme() const;

 private:
  ExportLook(ThemeFile theme, MarkdownEditorConfiguration config)
      : theme(std::move(theme)), config(std::move(config)) {}
};

}  // namespace nv
