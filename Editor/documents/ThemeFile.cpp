// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/documents/ThemeFile.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QStringList>

#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Color;
using platform::SystemColor;

namespace {

// The names a theme may give after "system:", in lower case.
const QHash<QString, SystemColor>& systemColors() {
  // Built on first use and then shared. `ThemeFile::color` lowers the name before looking it up,
  // so a key with a capital letter would never match.
  static const QHash<QString, SystemColor> table{
      {QStringLiteral("label"), SystemColor::labelColor},
      {QStringLiteral("secondarylabel"), SystemColor::secondaryLabelColor},
      {QStringLiteral("tertiarylabel"), SystemColor::tertiaryLabelColor},
      {QStringLiteral("quaternarylabel"), SystemColor::quaternaryLabelColor},
      {QStringLiteral("link"), SystemColor::linkColor},
      {QStringLiteral("textbackground"), SystemColor::textBackgroundColor},
      {QStringLiteral("windowbackground"), SystemColor::windowBackgroundColor},
      {QStringLiteral("accent"), SystemColor::controlAccentColor},
      {QStringLiteral("gray"), SystemColor::systemGray},
      {QStringLiteral("yellow"), SystemColor::systemYellow},
      {QStringLiteral("orange"), SystemColor::systemOrange},
      {QStringLiteral("red"), SystemColor::systemRed},
      {QStringLiteral("green"), SystemColor::systemGreen},
      {QStringLiteral("blue"), SystemColor::systemBlue},
      {QStringLiteral("purple"), SystemColor::systemPurple},
      {QStringLiteral("pink"), SystemColor::systemPink},
      {QStringLiteral("teal"), SystemColor::systemTeal},
  };
  return table;
}

// An empty text passes, so the caller has to check the length itself.
bool isHexDigits(QStringView text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'))) return false;
  }
  return true;
}

QStringView trimmedSpacesAndTabs(QStringView text) { return platform::textutil::trimmedTabsAndSpaceSeparators(text); }

// Reads the named members of one theme file's top-level object. Errors are
// thrown as ParseError and caught by ThemeFile::parse.
class Reader {
 public:
  explicit Reader(QJsonObject root) : root_(std::move(root)) {}

  // The text at a dotted key path, with references ("$" and a key path of
  // the same file) followed to the end of their chain; none when the path
  // holds no text. A reference into a loop, or to anything but a text,
  // fails naming the last key path on the chain that refers.
  std::optional<QString> resolve(QString keyPath, QSet<QString> visited = {}) const {
    std::optional<QString> value = stringAt(keyPath);
    // A loop, not recursion: a chain as long as the file allows cannot run
    // out of stack.
    while (value && value->startsWith(u'$')) {
      const QString target = value->mid(1);
      // With "a" holding "$b" and "b" holding "$a", the first round records "a" and moves to "b";
      // the second finds its target "a" already recorded and fails naming "b". The comparison with
      // `keyPath` catches a text that refers to itself, as its own path is not recorded yet.
      if (target == keyPath || visited.contains(target)) throw ThemeFile::ParseError::badReference(keyPath, *value);
      visited.insert(keyPath);
      std::optional<QString> next = stringAt(target);
      if (!next) throw ThemeFile::ParseError::badReference(keyPath, *value);
      // Moves on only after the target was found, so the error above names the path that refers
      // and not the one that is absent.
      keyPath = target;
      value = std::move(next);
    }
    return value;
  }

  // Unset when the theme gives no text here, but a text that is no color fails the whole theme.
  // The error names the path asked for, even when the bad text was reached through a reference,
  // because `resolve` follows the chain on its own copy of the path.
  std::optional<Color> color(const QString& keyPath) const {
    const std::optional<QString> text = resolve(keyPath);
    if (!text) return std::nullopt;
    std::optional<Color> color = ThemeFile::color(*text);
    if (!color) throw ThemeFile::ParseError::badColor(keyPath, *text);
    return color;
  }

  // Unset for no text or an empty one; otherwise the text as written.
  std::optional<QString> text(const QString& keyPath) const {
    std::optional<QString> text = resolve(keyPath);
    if (!text || text->isEmpty()) return std::nullopt;
    return text;
  }

  const QJsonObject& root() const { return root_; }

 private:
  // The member reached through nested objects, one per non-empty component.
  std::optional<QString> stringAt(const QString& keyPath) const {
    QJsonValue value = root_;
    // Empty components are skipped, so "a..b" reads the same as "a.b". A bare "$" refers to the
    // empty path, which stops at the root object; that is not a text, so the reference fails. A
    // member whose own name holds a dot cannot be reached.
    for (const QString& component : keyPath.split(u'.', Qt::SkipEmptyParts)) {
      if (!value.isObject()) return std::nullopt;
      const QJsonObject object = value.toObject();
      const auto member = object.constFind(component);
      if (member == object.constEnd()) return std::nullopt;
      value = *member;
    }
    // Numbers, booleans and null count as absent: "link": 5 leaves the link color unset instead of
    // failing the theme.
    if (!value.isString()) return std::nullopt;
    return value.toString();
  }

  QJsonObject root_;
};

// Fills the theme in a fixed order, and the first error thrown ends the reading, so a file with
// several faults reports only the first one met. Members not asked for here are ignored. Name and
// appearance come straight from the root object, so a leading "$" is no reference in them.
ThemeFile read(const Reader& reader) {
  const QJsonObject& root = reader.root();

  const QJsonValue name = root.value(QLatin1String("name"));
  // Trimmed only for the check: a name of blanks is refused, while "  Ink " is kept with its
  // spaces.
  if (!name.isString() || trimmedSpacesAndTabs(name.toString()).isEmpty()) throw ThemeFile::ParseError::missingName();
  ThemeFile theme(name.toString());

  const QJsonValue appearance = root.value(QLatin1String("appearance"));
  // An absent appearance, or one that is not a text, leaves the field as constructed. "Dark" is
  // accepted through the lowering, and the error shows the text in its original letter case.
  if (appearance.isString()) {
    theme.appearance = ThemeFile::appearanceFromRawValue(appearance.toString().toLower());
    if (!theme.appearance) throw ThemeFile::ParseError::badAppearance(appearance.toString());
  }

  ThemeFile::Colors& colors = theme.colors;
  // Pairs each field, as a member pointer, with its key path, so one loop reads them all. The
  // spaces in the keys are part of the member names, since paths split only at dots. A new color
  // needs its field and a pair here, or it is never read.
  for (auto [field, key] : {
           std::pair{&ThemeFile::Colors::background, "editor.background"},
           std::pair{&ThemeFile::Colors::text, "editor.text"},
           std::pair{&ThemeFile::Colors::mutedText, "editor.muted text"},
           std::pair{&ThemeFile::Colors::disabledText, "editor.disabled text"},
           std::pair{&ThemeFile::Colors::headingMarker, "editor.heading marker"},
           std::pair{&ThemeFile::Colors::link, "editor.link"},
           std::pair{&ThemeFile::Colors::highlight, "editor.highlight"},
           std::pair{&ThemeFile::Colors::findMatch, "editor.find match"},
           std::pair{&ThemeFile::Colors::strikethrough, "editor.strikethrough"},
           std::pair{&ThemeFile::Colors::codeBackground, "editor.code.background"},
       }) {
    colors.*field = reader.color(QString::fromLatin1(key));
  }
  for (const char* kind : {"note", "tip", "important", "warning", "caution"}) {
    const QString kindName = QString::fromLatin1(kind);
    // A kind without a color gets no entry, so a lookup in the map can tell that the theme left it
    // out.
    if (const auto color = reader.color(QStringLiteral("editor.callouts.") + kindName))
      colors.callouts.insert(kindName, *color);
  }

  theme.syntaxTheme = reader.text(QStringLiteral("editor.code.syntax theme"));
  theme.textFont = reader.text(QStringLiteral("fonts.text"));
  theme.codeFont = reader.text(QStringLiteral("fonts.code"));
  theme.headingFont = reader.text(QStringLiteral("fonts.heading"));
  if (const auto weight = reader.text(QStringLiteral("fonts.heading weight"))) {
    // Every weight but "regular", in any letter case, means bold: "Regular" gives false, "light"
    // gives true. With no weight, or an empty one, the field keeps its default.
    theme.headingIsBold = weight->toLower() != QLatin1String("regular");
  }

  ThemeFile::Chrome& chrome = theme.chrome;
  // Works like the editor colors above. Field and key do not always match: `hairline` is read from
  // "window.line".
  for (auto [field, key] : {
           std::pair{&ThemeFile::Chrome::background, "window.background"},
           std::pair{&ThemeFile::Chrome::sidebar, "window.sidebar"},
           std::pair{&ThemeFile::Chrome::selection, "window.selection"},
           std::pair{&ThemeFile::Chrome::selectionMarker, "window.selection marker"},
           std::pair{&ThemeFile::Chrome::text, "window.text"},
           std::pair{&ThemeFile::Chrome::secondaryText, "window.secondary text"},
           std::pair{&ThemeFile::Chrome::hairline, "window.line"},
           std::pair{&ThemeFile::Chrome::surface, "window.surface"},
           std::pair{&ThemeFile::Chrome::control, "window.control"},
           std::pair{&ThemeFile::Chrome::accent, "window.accent"},
           std::pair{&ThemeFile::Chrome::field, "window.field"},
       }) {
    chrome.*field = reader.color(QString::fromLatin1(key));
  }
  // Read directly: a number only, never through a reference.
  const QJsonValue radius = root.value(QLatin1String("window")).toObject().value(QLatin1String("radius"));
  // A text such as "8" is not a number and leaves the radius as constructed. So does a "window"
  // that is absent or no object, because `toObject` then gives an empty object.
  if (radius.isDouble()) chrome.radius = radius.toDouble();

  return theme;
}

}  // namespace

QString ThemeFile::ParseError::errorDescription() const {
  switch (kind) {
    case Kind::badColor:
      // Both values go in with a single `arg` call. With chained calls, a "%2" inside the theme's
      // own key path would be taken for the second placeholder.
      return QCoreApplication::translate("ThemeFile", "“%1” isn’t a color: %2").arg(keyPath, text);
    case Kind::badReference:
      return QCoreApplication::translate("ThemeFile", "“%1” refers to nothing, or to itself: %2").arg(keyPath, text);
    case Kind::badAppearance:
      return QCoreApplication::translate("ThemeFile", "“appearance” must be “light” or “dark”, not “%1”.").arg(text);
    case Kind::notJSON:
      return QCoreApplication::translate("ThemeFile", "The file isn’t a JSON object.");
    case Kind::missingName:
      // Leaves the switch for the message below, which also gives the function a result on every
      // path.
      break;
  }
  return QCoreApplication::translate("ThemeFile", "The theme has no “name”.");
}

// Answers either a complete theme or the first problem, never a half-filled theme. `ParseError` is
// thrown anywhere below `read` and turned into a result here, so callers need no handler for it.
platform::Result<ThemeFile, ThemeFile::ParseError> ThemeFile::parse(QByteArrayView bytes) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
  // The JSON reader's own message is never shown.
  if (error.error != QJsonParseError::NoError || !document.isObject()) return ParseError::notJSON();
  try {
    return read(Reader(document.object()));
  } catch (const ParseError& problem) {
    return problem;
  }
}

std::optional<Color> ThemeFile::color(QStringView text) {
  const QStringView trimmed = trimmedSpacesAndTabs(text);
  // The prefix must be in lower case, while the name after its 7 characters may use any:
  // "system:Accent" is found, "System:accent" is not. Blanks after the colon are not trimmed, so
  // "system: link" finds nothing.
  if (trimmed.startsWith(u"system:")) {
    const auto found = systemColors().constFind(trimmed.sliced(7).toString().toLower());
    if (found == systemColors().constEnd()) return std::nullopt;
    return Color::system(*found);
  }
  if (!trimmed.startsWith(u'#')) return std::nullopt;
  QString digits = trimmed.sliced(1).toString();
  // The short form doubles each digit: "#fa0" becomes "ffaa00".
  if (digits.size() == 3) {
    QString doubled;
    for (QChar c : digits) doubled.append(c).append(c);
    digits = doubled;
  }
  // Makes sure that `fromHex` gets only "#" with six or eight hex digits. Other lengths give
  // nothing, so "#fa08" is refused, as the short form exists for three digits only.
  if ((digits.size() != 6 && digits.size() != 8) || !isHexDigits(digits)) return std::nullopt;
  return Color::fromHex(u'#' + digits);
}

QString ThemeFile::rawValue(Appearance appearance) {
  return appearance == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// The inverse of `rawValue`. It matches lower case only, which is why `read` lowers the theme's
// text before calling it.
std::optional<ThemeFile::Appearance> ThemeFile::appearanceFromRawValue(QStringView raw) {
  if (raw == u"light") return Appearance::light;
  if (raw == u"dark") return Appearance::dark;
  return std::nullopt;
}

// Equal appearances have equal texts and so equal hashes, as Qt's hash containers require.
size_t qHash(ThemeFile::Appearance appearance, size_t seed) { return qHash(ThemeFile::rawValue(appearance), seed); }

}  // namespace nv
