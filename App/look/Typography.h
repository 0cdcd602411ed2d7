// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The typography the user chose, read from the appearance suite, and what it
// makes of a theme: the font families of body, headings and code, the body
// paragraph metrics, the reading width, the editor configuration's changes
// and the CSS font stacks of the HTML export and the preview. Nothing here
// keeps state; the code font of a theme goes through the theme's shared code
// highlighter, so those operations run on the main thread.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

#include "App/look/LookValues.h"
#include "App/look/TypographyChoices.h"
#include "MarkdownEngine/syntax/theme/ElementStyles.h"

namespace nv {

namespace platform {
class UserDefaults;
}
struct MarkdownEditorConfiguration;
struct ThemeFile;

// What the font and language choices ask of the machine; tests pass their own.
struct TypographyEnvironment {
  // True when a font family of exactly this name is installed.
  std::function<bool(QStringView)> hasFamily;
  // The user's preferred languages, most preferred first.
  QStringList preferredLanguages;

  // fontconfig's exact family lookup and the system locale's UI languages.
  static TypographyEnvironment system();
};

struct TypographySettings {
  EditorFont body = EditorFont::system;
  HeadingFontChoice heading = HeadingFontChoice::legacy;
  CodeFontChoice code = CodeFontChoice::legacy;
  // A font family chosen for code by its name; when not empty it stands in
  // for `code`.
  QString codeFamily;
  double fontSize = 16;  // points
  LineWidth width = LineWidth::medium;
  LineSpacing lineSpacing = LineSpacing::standard;
  FirstLineIndent firstLineIndent = FirstLineIndent::none;
  ParagraphSpacingChoice paragraphSpacing = ParagraphSpacingChoice::automatic;

  TypographySettings() = default;
  // fromLookValues over lookValues(defaults).
  explicit TypographySettings(const platform::UserDefaults& defaults);
  // The eight typography keys of `values`, each falling back to its default;
  // the size is clamped by clampFontSize, unreadable text reads 16.
  static TypographySettings fromLookValues(const LookValues& values);

  // 16 for a size that is not finite, else the size within 11 to 32.
  static double clampFontSize(double size);

  // "SF Pro" (the system font), one of MarkdownFont's design names, or a
  // family named by the theme.
  QString bodyFamily(const ThemeFile& theme) const;
  // None: headings use the body family.
  std::optional<QString> headingFamily(const ThemeFile& theme) const;
  bool headingIsBold(const ThemeFile& theme) const;
  // None: the configuration's code font stays unset.
  std::optional<QString> codeFontName(const ThemeFile& theme,
                                      const TypographyEnvironment& environment = TypographyEnvironment::system()) const;
  ParagraphStyle paragraphStyle() const;
  // Points; +infinity for the window width.
  double readingWidth() const;

  // applyEditorStyles, then the paragraph, reading width, heading font and
  // boldness and code font; nothing else changes.
  void apply(MarkdownEditorConfiguration& configuration, const ThemeFile& theme,
             const TypographyEnvironment& environment = TypographyEnvironment::system()) const;

  // A CSS font-family value for a body or heading family.
  static QString cssFontStack(
      QStringView family, const QStringList& preferredLanguages = TypographyEnvironment::system().preferredLanguages);
  // A CSS font-family value for code.
  QString cssCodeFontStack(const ThemeFile& theme,
                           const TypographyEnvironment& environment = TypographyEnvironment::system()) const;

  friend bool operator==(const TypographySettings&, const TypographySettings&) = default;
};

// The fixed element styles that go with the typography settings.
void applyEditorStyles(MarkdownEditorConfiguration& configuration);

// One CSS string token naming `family`. Besides backslash, quotation mark,
// line feed and carriage return, "<" is escaped, so that a name can never end
// the style element the token is written into.
QString cssQuotedFamily(QStringView family);

}  // namespace nv
