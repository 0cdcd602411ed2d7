// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineCodeBlocks/TokenCSSPalette.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "Platform/graphics/Color.h"
#include "Platform/graphics/FontFamilies.h"
#include "Platform/text/ParagraphStyle.h"
#include "Platform/text/Utf8.h"

namespace nv {

using platform::AttributeDict;
using platform::AttrKey;
using platform::Color;

namespace {

// Reads a theme's style sheet into rules and works out the text attributes of a token from them.
// Loading strips the comments, cuts the sheet into rules, drops selectors that are not built from
// class names alone, and sorts the rest by specificity. A lookup turns the scope list into a path
// of class sets rooted at "hljs" and applies each matching rule from the root inward, so what an
// outer element sets holds until an inner one replaces it. Lookups write to a cache in the
// palette, so they change it even though they only seem to read.
constexpr double baseFontSize = 14;

// Courier when it is installed under exactly that family name, else the
// desktop's fixed-pitch font; 14 points, regular weight.
QFont baseFont() {
  // The family is checked first because QFont accepts a name that is not installed and quietly
  // substitutes another font.
  const QString courier = QStringLiteral("courier");
  QFont font =
      platform::fontfamilies::hasFamily(courier) ? QFont(courier) : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSizeF(baseFontSize);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

// The lazy quantifier ends each match at the first closing mark, so the rules between two comments
// survive.
const QRegularExpression& commentExpression() {
  static const QRegularExpression expression(QStringLiteral(R"(/\*[\s\S]*?\*/)"));
  return expression;
}

// A comment, or one rule: its selector text and its declarations.
const QRegularExpression& ruleExpression() {
  // A comment match leaves both groups unset, which is how the caller tells it from a rule.
  // Neither group may hold a brace, so a match is an innermost block with the text just before it.
  static const QRegularExpression expression(QStringLiteral(R"(/\*[\s\S]*?\*/|([^{}]+)\{([^{}]*)\})"));
  return expression;
}

// One compound selector made of class names only.
const QRegularExpression& classPartExpression() {
  // Anchored at both ends: ".hljs-title.function_" passes, while "pre", "code.hljs", ">" and
  // ".a:hover" do not.
  static const QRegularExpression expression(QStringLiteral(R"(^(?:\.[A-Za-z0-9_-]+)+$)"));
  return expression;
}

// "name: value" split at its first colon that follows a name; the name
// lower-cased. None unless both are there.
std::optional<std::pair<QString, QString>> declaration(QStringView piece) {
  // Leading colons are stepped over, so the split happens at the first colon after them. Later
  // colons stay in the value: "a:b:c" gives the name "a" and the value "b:c".
  qsizetype start = 0;
  while (start < piece.size() && piece[start] == u':') ++start;
  const qsizetype colon = piece.indexOf(u':', start);
  if (colon < 0) return std::nullopt;
  const QString name = piece.mid(start, colon - start).trimmed().toString().toLower();
  const QString value = piece.mid(colon + 1).trimmed().toString();
  if (value.isEmpty()) return std::nullopt;
  return std::pair(name, value);
}

// The rules of one matched rule text: one per selector of class names.
void appendRules(QStringView selectors, QStringView declarations, std::vector<TokenCSSPalette::Rule>& rules) {
  // A property given twice in one block keeps its last value, because the later insert replaces
  // the earlier one.
  QHash<QString, QString> properties;
  for (QStringView piece : declarations.split(u';', Qt::SkipEmptyParts))
    if (auto found = declaration(piece)) properties.insert(found->first, found->second);
  if (properties.isEmpty()) return;
  // Each selector of the list stands alone: in "pre code.hljs, .hljs-a .hljs-b" the first is
  // dropped for its element names, and the second still becomes a rule with two parts and its own
  // copy of the properties.
  for (QStringView selector : selectors.split(u',', Qt::SkipEmptyParts)) {
    std::vector<QSet<QString>> chain;
    bool usable = true;
    qsizetype index = 0;
    while (usable && index < selector.size()) {
      while (index < selector.size() && selector[index].isSpace()) ++index;
      qsizetype end = index;
      while (end < selector.size() && !selector[end].isSpace()) ++end;
      // Only trailing white space was left. A selector that is all white space ends here with an
      // empty chain and yields no rule.
      if (end == index) break;
      const QStringView part = selector.mid(index, end - index);
      index = end;
      if (!classPartExpression().match(part).hasMatch()) {
        usable = false;
        break;
      }
      QSet<QString> classes;
      for (QStringView name : part.split(u'.', Qt::SkipEmptyParts)) classes.insert(name.toString());
      chain.push_back(std::move(classes));
    }
    if (usable && !chain.empty()) rules.push_back({std::move(chain), properties});
  }
}

// Counts class names over all parts: ".hljs-a .hljs-b.c_" gives 1 + 2 = 3.
qsizetype specificity(const TokenCSSPalette::Rule& rule) {
  qsizetype count = 0;
  for (const QSet<QString>& part : rule.chain) count += part.size();
  return count;
}

// The set must equal {"hljs"}, so ".hljs.x" or ".x .hljs" does not count. Only the presence of
// "color" is tested here, not whether its value can be read.
bool isBaseColorRule(const TokenCSSPalette::Rule& rule) {
  return rule.chain.size() == 1 && rule.chain.front() == QSet<QString>{QStringLiteral("hljs")} &&
         rule.properties.contains(QStringLiteral("color"));
}

bool isHexDigits(QStringView text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    const char16_t unit = c.unicode();
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
  });
}

// "#rgb", "#rrggbb", "#rrggbbaa" or one of the eleven names.
std::optional<Color> colorValue(const QString& value) {
  const QString text = value.trimmed();
  if (text.startsWith(u'#')) {
    QString digits = text.mid(1);
    // The short form doubles each digit: "#1af" becomes "11aaff". Four digits are not expanded, so
    // the size test below refuses them.
    if (digits.size() == 3) {
      QString doubled;
      for (QChar digit : digits) doubled += QString(2, digit);
      digits = doubled;
    }
    // Digits are checked one by one so that nothing else the number parser may tolerate, such as a
    // sign, gets through.
    if ((digits.size() != 6 && digits.size() != 8) || !isHexDigits(digits)) return std::nullopt;
    bool ok = false;
    const quint64 number = digits.toULongLong(&ok, 16);
    if (!ok) return std::nullopt;
    const bool withAlpha = digits.size() == 8;
    // With eight digits the alpha is the lowest byte and is shifted out: "#11223380" gives the
    // colour 0x112233 and the alpha 0x80 / 255, about 0.5.
    const quint64 rgb = withAlpha ? number >> 8 : number;
    const double alpha = withAlpha ? double(number & 0xff) / 255 : 1.0;
    return Color::srgb(double((rgb >> 16) & 0xff) / 255, double((rgb >> 8) & 0xff) / 255, double(rgb & 0xff) / 255,
                       alpha);
  }
  struct Named {
    const char16_t* name;
    double red, green, blue;
  };
  // These values are the table's own and differ from CSS in places: "green" is full green here,
  // where CSS has #008000.
  static const Named names[] = {
      {u"black", 0, 0, 0},
      {u"white", 1, 1, 1},
      {u"red", 1, 0, 0},
      {u"green", 0, 1, 0},
      {u"blue", 0, 0, 1},
      {u"gray", 0xaa / 255.0, 0xaa / 255.0, 0xaa / 255.0},
      {u"navy", 0x07 / 255.0, 0x18 / 255.0, 0x8d / 255.0},
      {u"silver", 0xd6 / 255.0, 0xd6 / 255.0, 0xd6 / 255.0},
      {u"olive", 0x92 / 255.0, 0x90 / 255.0, 0x00 / 255.0},
      {u"purple", 0x94 / 255.0, 0x21 / 255.0, 0x93 / 255.0},
      {u"maroon", 0x94 / 255.0, 0x17 / 255.0, 0x51 / 255.0},
  };
  const QString lower = text.toLower();
  for (const Named& named : names)
    if (lower == QStringView(named.name)) return Color::srgb(named.red, named.green, named.blue);
  // An unknown word such as "inherit" gives none, and the caller then keeps the colour it already
  // has.
  return std::nullopt;
}

// The classes of the element a scope name stands for.
QSet<QString> elementClasses(const QString& scope) {
  // This test comes before the split at dots, so a language scope gives a single class:
  // "language:xml" becomes "language-xml".
  static const QString language = QStringLiteral("language:");
  if (scope.startsWith(language)) return {QStringLiteral("language-") + scope.mid(language.size())};
  QSet<QString> classes;
  const QStringList pieces = scope.split(u'.', Qt::SkipEmptyParts);
  // The first piece gets the "hljs-" prefix, and each later one as many underscores as its
  // position: "title.function.inherited" gives "hljs-title", "function_" and "inherited__".
  for (qsizetype j = 0; j < pieces.size(); ++j)
    classes.insert(j == 0 ? QStringLiteral("hljs-") + pieces[j] : pieces[j] + QString(j, u'_'));
  return classes;
}

// Whether `rule` selects the element at `index` of `path` (ancestors before
// it): its last part on the element, each part further out on an ancestor
// outside the one found for the part within it, the nearest that qualifies.
bool matches(const TokenCSSPalette::Rule& rule, const std::vector<QSet<QString>>& path, qsizetype index) {
  if (rule.chain.empty() || !path[size_t(index)].contains(rule.chain.back())) return false;
  // Taking the nearest ancestor that fits is enough without backtracking, since it leaves the most
  // ancestors for the parts further out. For ".a .b .c" on the path hljs, a, b, b, c, the inner b
  // is taken, then the search goes outward past the other b and finds a.
  qsizetype next = index - 1;
  for (auto part = rule.chain.rbegin() + 1; part != rule.chain.rend(); ++part) {
    while (next >= 0 && !path[size_t(next)].contains(*part)) --next;
    if (next < 0) return false;
    --next;
  }
  return true;
}

// The lookup's state while rules apply, from the root inward.
struct Style {
  Color foreground = Color::system(platform::SystemColor::labelColor);
  std::optional<Color> background;
  std::optional<double> opacity;
  QFont font;
};

// The base font with these traits.
QFont withTraits(const QFont& base, bool bold, bool italic) {
  QFont font = base;
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

// Overwrites only what the rule names and can be read; an unreadable colour or opacity leaves the
// earlier value. Rules must therefore arrive weakest first.
void apply(const QHash<QString, QString>& properties, const QFont& base, Style& style) {
  if (auto value = properties.find(QStringLiteral("color")); value != properties.end())
    if (auto color = colorValue(*value)) style.foreground = *color;
  if (auto value = properties.find(QStringLiteral("background-color")); value != properties.end())
    if (auto color = colorValue(*value)) style.background = *color;
  if (auto value = properties.find(QStringLiteral("opacity")); value != properties.end()) {
    bool ok = false;
    const double opacity = value->toDouble(&ok);
    // NaN is refused first because clamp would pass it on; other numbers are brought into 0 to 1.
    if (ok && !std::isnan(opacity)) style.opacity = std::clamp(opacity, 0.0, 1.0);
  }
  if (auto value = properties.find(QStringLiteral("font-weight")); value != properties.end()) {
    static const QStringList boldWeights = {QStringLiteral("bold"), QStringLiteral("bolder"), QStringLiteral("600"),
                                            QStringLiteral("700"),  QStringLiteral("800"),    QStringLiteral("900")};
    // The font is rebuilt from the base with the slant reached so far, so weight and slant change
    // independently. A weight outside the list, such as "normal", switches bold off again inside a
    // bold element.
    style.font = withTraits(base, boldWeights.contains(*value), style.font.italic());
  }
  if (auto value = properties.find(QStringLiteral("font-style")); value != properties.end()) {
    const bool italic = *value == u"italic" || *value == u"oblique";
    style.font = withTraits(base, style.font.bold(), italic);
  }
}

}  // namespace

std::optional<TokenCSSPalette> TokenCSSPalette::make(const QString& theme, const QString& bundle) {
  // The theme names a style sheet of the folder, never a path.
  if (theme.isEmpty() || theme.contains(u'/') || theme.contains(QChar(0)) || theme.startsWith(u'.'))
    return std::nullopt;
  QFile file(QDir(bundle).filePath(theme + QStringLiteral(".css")));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const std::optional<QString> text = platform::utf8::decode(file.readAll());
  if (!text) return std::nullopt;

  // Comments go first: a rule's selector text may begin with the white
  // space before a comment, and would take the comment in.
  const QString sheet = QString(*text).remove(commentExpression());
  std::vector<Rule> rules;
  for (auto it = ruleExpression().globalMatch(sheet); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    if (match.capturedStart(1) < 0 || match.capturedStart(2) < 0) continue;
    appendRules(match.capturedView(1), match.capturedView(2), rules);
  }
  // Without a base colour rule the sheet is refused as a whole. The test sees only rules that
  // survived appendRules, so "code.hljs" alone does not satisfy it.
  if (std::none_of(rules.begin(), rules.end(), isBaseColorRule)) return std::nullopt;
  // The sort must be stable: among rules of equal specificity the one later in the file has to
  // apply last and win, as in CSS.
  std::stable_sort(rules.begin(), rules.end(),
                   [](const Rule& a, const Rule& b) { return specificity(a) < specificity(b); });
  return TokenCSSPalette(std::move(rules), baseFont());
}

AttributeDict TokenCSSPalette::attributes(const QStringList& scopes) {
  // The joined list is the cache key. It stays unambiguous as long as no scope name holds a space.
  const QString key = scopes.join(u' ');
  if (auto found = cached_.constFind(key); found != cached_.constEnd()) return *found;

  // The root element is added here, so an empty scope list still matches the "hljs" rules. The
  // scopes "string", "subst" give the path {hljs}, {hljs-string}, {hljs-subst}.
  std::vector<QSet<QString>> path{{QStringLiteral("hljs")}};
  for (const QString& scope : scopes) path.push_back(elementClasses(scope));

  Style style;
  style.font = font_;
  // The path is the outer loop, so depth outranks specificity: a one-class rule on the inner
  // element replaces what a three-class rule set on its parent.
  for (qsizetype index = 0; index < qsizetype(path.size()); ++index)
    for (const Rule& rule : rules_)
      if (matches(rule, path, index)) apply(rule.properties, font_, style);

  // Opacity is applied once, after all rules, and reaches the foreground only; the innermost value
  // counts and outer ones are not multiplied in.
  const Color foreground = style.opacity ? style.foreground.withAlphaComponent(*style.opacity) : style.foreground;
  AttributeDict attributes{{AttrKey::foregroundColor, QVariant::fromValue(foreground)},
                           {AttrKey::font, QVariant::fromValue(style.font)},
                           {AttrKey::paragraphStyle, QVariant::fromValue(platform::ParagraphStyle())}};
  if (style.background) attributes = attributes.with(AttrKey::backgroundColor, QVariant::fromValue(*style.background));
  cached_.insert(key, attributes);
  return attributes;
}

}  // namespace nv
