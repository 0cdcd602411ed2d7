// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A theme: the editor's and the window's colours, the fonts, whether headings
// are bold, the code-highlighting theme and light or dark, as read from a
// small JSON file. Reading is all or nothing: the bytes give either a whole
// theme or the one error met first.
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <optional>

#include "Platform/graphics/Color.h"
#include "Platform/runtime/Result.h"

namespace nv {

struct ThemeFile {
  // Raw values "light" and "dark", exact and case-sensitive.
  enum class Appearance { light, dark };

  // The editor's colours, from the key paths below "editor".
  struct Colors {
    std::optional<platform::Color> background;      // editor.background
    std::optional<platform::Color> text;            // editor.text
    std::optional<platform::Color> mutedText;       // editor.muted text
    std::optional<platform::Color> disabledText;    // editor.disabled text
    std::optional<platform::Color> headingMarker;   // editor.heading marker
    std::optional<platform::Color> link;            // editor.link
    std::optional<platform::Color> highlight;       // editor.highlight
    std::optional<platform::Color> findMatch;       // editor.find match
    std::optional<platform::Color> strikethrough;   // editor.strikethrough
    std::optional<platform::Color> codeBackground;  // editor.code.background
    // Callout kind ("note", "tip", "important", "warning", "caution") to its
    // colour, from editor.callouts.<kind>.
    QMap<QString, platform::Color> callouts;

    friend bool operator==(const Colors&, const Colors&) = default;
  };

  // The window's colours and corner radius, from the key paths below "window".
  struct Chrome {
    std::optional<platform::Color> background;       // window.background
    std::optional<platform::Color> sidebar;          // window.sidebar
    std::optional<platform::Color> selection;        // window.selection
    std::optional<platform::Color> selectionMarker;  // window.selection marker
    std::optional<platform::Color> text;             // window.text
    std::optional<platform::Color> secondaryText;    // window.secondary text
    std::optional<platform::Color> hairline;         // window.line
    std::optional<platform::Color> surface;          // window.surface
    std::optional<platform::Color> control;          // window.control
    std::optional<platform::Color> accent;           // window.accent
    std::optional<platform::Color> field;            // window.field
    std::optional<double> radius;                    // window.radius, a JSON number, in points

    friend bool operator==(const Chrome&, const Chrome&) = default;
  };

  // Why a theme file was not read. The key path is written as the reader
  // names it; `text` is the offered colour (references followed, untrimmed),
  // the referring value with its "$", or the appearance as written.
  struct ParseError {
    enum class Kind { badColor, badReference, badAppearance, notJSON, missingName };

    Kind kind = Kind::notJSON;
    QString keyPath;
    QString text;

    static ParseError badColor(const QString& keyPath, const QString& text) { return {Kind::badColor, keyPath, text}; }
    static ParseError badReference(const QString& keyPath, const QString& text) {
      return {Kind::badReference, keyPath, text};
    }
    static ParseError badAppearance(const QString& text) { return {Kind::badAppearance, {}, text}; }
    static ParseError notJSON() { return {Kind::notJSON, {}, {}}; }
    static ParseError missingName() { return {Kind::missingName, {}, {}}; }

    // The message for the user, looked up in the current language on every
    // call, e.g. "“editor.text” isn’t a color: red".
    QString errorDescription() const;

    friend bool operator==(const ParseError&, const ParseError&) = default;
  };

  // A theme of that name, taken unchanged, with every other field at its
  // default.
  explicit ThemeFile(QString name) : name(std::move(name)) {}

  QString name;
  std::optional<Appearance> appearance;
  Colors colors;
  Chrome chrome;
  std::optional<QString> headingFont;  // fonts.heading
  bool headingIsBold = true;           // false only for fonts.heading weight "regular", in any case
  std::optional<QString> syntaxTheme;  // editor.code.syntax theme
  std::optional<QString> textFont;     // fonts.text
  std::optional<QString> codeFont;     // fonts.code

  // The theme that the bytes of a theme file describe, or the first problem.
  static platform::Result<ThemeFile, ParseError> parse(QByteArrayView bytes);

  // The colour a colour text denotes: "system:" and a name of the system
  // colour table (the name in any case), or "#" with 3, 6 or 8 hex digits;
  // spaces and tabs around either are ignored. None for anything else.
  static std::optional<platform::Color> color(QStringView text);

  static QString rawValue(Appearance appearance);
  static std::optional<Appearance> appearanceFromRawValue(QStringView raw);
};

// Hashes the raw value.
size_t qHash(ThemeFile::Appearance appearance, size_t seed = 0);

}  // namespace nv
