// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/Mhchem.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/NumberText.h"
#include "Platform/text/TextUtil.h"

namespace nv::Mhchem {

namespace {

// Turns the parser's TeX into the smaller command set by recursive descent over one cursor.
// readUpTo copies plain text and passes braces to readGroup and backslashes to readCommand, which
// hands lettered names to readNamedCommand. That method reads its arguments through the same
// readers, so an argument is already rewritten when its command is handled. Input that cannot be
// read throws Unreadable, which rewrite catches and answers with none; the half-used object is
// dropped, so depth needs no repair.
constexpr int maximumDepth = 64;
// Math units per em and per ex.
constexpr double muPerEm = 18;
constexpr double muPerEx = 8;

bool isAsciiLetter(QStringView c) { return c.size() == 1 && platform::charset::isAsciiLetter(c[0].unicode()); }

bool isDimensionCharacter(QStringView c) {
  if (c.size() != 1) return false;
  const char16_t u = c[0].unicode();
  return u == u'+' || u == u'-' || u == u'.' || platform::charset::isAsciiDigit(u);
}

}  // namespace

const QHash<QString, QString>& Rewriter::extensibleArrows() {
  static const QHash<QString, QString> table = {
      {QStringLiteral("xrightarrow"), QStringLiteral("\\mhchemrightarrow")},
      {QStringLiteral("xleftarrow"), QStringLiteral("\\mhchemleftarrow")},
      {QStringLiteral("xleftrightarrow"), QStringLiteral("\\mhchemleftrightarrow")},
  };
  return table;
}

const QHash<QString, QString>& Rewriter::arrowCommands() {
  static const QHash<QString, QString> table = {
      {QStringLiteral("longrightarrow"), QStringLiteral("\\longrightarrow")},
      {QStringLiteral("longleftarrow"), QStringLiteral("\\longleftarrow")},
      {QStringLiteral("longleftrightarrow"), QStringLiteral("\\longleftrightarrow")},
      {QStringLiteral("longleftrightarrows"), QStringLiteral("\\leftrightarrows")},
      {QStringLiteral("longrightleftharpoons"), QStringLiteral("\\rightleftharpoons")},
      {QStringLiteral("longRightleftharpoons"), QStringLiteral("\\rightleftharpoons")},
      {QStringLiteral("longLeftrightharpoons"), QStringLiteral("\\rightleftharpoons")},
  };
  return table;
}

// The keys are results of arrowCommands, not names from the input, because a base has been
// rewritten before it is looked up. "\longrightleftharpoons" arrives as "\rightleftharpoons" and
// becomes "\mhchemrightleftharpoons".
const QHash<QString, QString>& Rewriter::stackedArrows() {
  static const QHash<QString, QString> table = {
      {QStringLiteral("\\longrightarrow"), QStringLiteral("\\mhchemrightarrow")},
      {QStringLiteral("\\longleftarrow"), QStringLiteral("\\mhchemleftarrow")},
      {QStringLiteral("\\longleftrightarrow"), QStringLiteral("\\mhchemleftrightarrow")},
      {QStringLiteral("\\leftrightarrows"), QStringLiteral("\\mhchemleftrightarrows")},
      {QStringLiteral("\\rightleftharpoons"), QStringLiteral("\\mhchemrightleftharpoons")},
  };
  return table;
}

std::optional<QString> Rewriter::rewrite(QStringView tex) {
  Rewriter rewriter(tex);
  try {
    return rewriter.readUpTo(std::nullopt);
  } catch (const Unreadable&) {
    return std::nullopt;
  }
}

void Rewriter::skipSpaces() {
  while (at(u' ')) ++i;
}

// Reads until `terminator` ("}" closing a group, "]" closing an optional
// argument; none for the whole text), which is left unread.
QString Rewriter::readUpTo(std::optional<char16_t> terminator) {
  QString text;
  while (i < chars.size()) {
    // Must come before the "}" case below, which would take the end of a group for a stray brace.
    if (terminator && at(*terminator)) return text;
    if (at(u'{')) {
      text += u'{' + readGroup() + u'}';
    } else if (at(u'}')) {
      throw Unreadable{};
    } else if (at(u'~')) {
      text += u"\\;";
      ++i;
    } else if (at(u'\\')) {
      text += readCommand();
    } else {
      text += chars.at(i++);
    }
  }
  // The text ended inside a group or optional argument.
  if (terminator) throw Unreadable{};
  return text;
}

QString Rewriter::readGroup() {
  skipSpaces();
  // A required argument that is absent ends the whole rewrite. With 64 groups or optional
  // arguments open, one more does so too.
  if (!at(u'{') || depth >= maximumDepth) throw Unreadable{};
  ++depth;
  ++i;
  QString text = readUpTo(u'}');
  // Steps over the closing brace that readUpTo left unread.
  ++i;
  --depth;
  return text;
}

// Optional arguments nest as groups do and count toward the same depth, so
// that no text makes the reading recurse without bound.
std::optional<QString> Rewriter::readOptionalArgument() {
  // Skipped spaces are not restored when no bracket follows. Both callers read a group next, which
  // would skip them anyway.
  skipSpaces();
  if (!at(u'[')) return std::nullopt;
  if (depth >= maximumDepth) throw Unreadable{};
  ++depth;
  ++i;
  QString text = readUpTo(u']');
  ++i;
  --depth;
  return text;
}

// A length in math units: a decimal number and an optional unit of at most two
// letters, of which "em" and "ex" scale the number.
double Rewriter::readDimension() {
  skipSpaces();
  const qsizetype start = i;
  while (i < chars.size() && isDimensionCharacter(chars.at(i))) ++i;
  // Characters that do not form a number count as 0.
  double value = platform::parseDouble(chars.slice(start, i)).value_or(0);
  const qsizetype unitStart = i;
  while (i < chars.size() && i - unitStart < 2 && isAsciiLetter(chars.at(i))) ++i;
  // "0.5em" gives 0.5 * 18 = 9 and "1ex" gives 8. Other units leave the number alone, so "3mu"
  // stays 3. The limit of two letters leaves the "A" of "3muA" in the text.
  const QStringView unit = chars.slice(unitStart, i);
  if (unit == u"em") value *= muPerEm;
  if (unit == u"ex") value *= muPerEx;
  return value;
}

QString Rewriter::readCommand() {
  ++i;  // the backslash
  if (i >= chars.size()) throw Unreadable{};
  // An escaped character is copied with its backslash, so "\{" does not open a group.
  if (!isAsciiLetter(chars.at(i))) return u'\\' + chars.at(i++).toString();
  const qsizetype start = i;
  while (i < chars.size() && isAsciiLetter(chars.at(i))) ++i;
  return readNamedCommand(chars.slice(start, i).toString());
}

QString Rewriter::readNamedCommand(const QString& name) {
  const auto braced = [](const QString& text) { return u'{' + text + u'}'; };
  if (name == u"vphantom" || name == u"hphantom") {
    // The group is read only to move past it. The space keeps a command before it apart from the
    // letters after it: "\alpha\hphantom{A}B" becomes "\alpha B".
    readGroup();
    return QStringLiteral(" ");
  }
  if (name == u"smash") {
    readOptionalArgument();
    return braced(readGroup());
  }
  if (name == u"llap" || name == u"rlap" || name == u"underbrace") return braced(readGroup());
  if (name == u"raise" || name == u"lower") {
    readDimension();
    return braced(readGroup());
  }
  if (name == u"mkern" || name == u"mskip") {
    const double length = readDimension();
    // "\mkern3mu" gives "\," and "\mkern5mu" gives "\;". Lengths below 1.5, negative ones
    // included, shrink to a plain space.
    if (length >= 4.5) return QStringLiteral("\\;");
    if (length >= 1.5) return QStringLiteral("\\,");
    return QStringLiteral(" ");
  }
  // The space ends a command name that closes the group: "\mathrel{\longrightarrow}B" becomes
  // "\longrightarrow B".
  if (name == u"mathrel") return readGroup() + u' ';
  if (name == u"mathchoice") {
    const QString first = readGroup();
    // The other three choices are dropped but must still be read, or they would appear as text.
    for (int k = 0; k < 3; ++k) readGroup();
    return braced(first);
  }
  if (name == u"color") {
    readGroup();
    // Looks ahead without moving the cursor, since a colour may stand without a group after it,
    // where readGroup would throw. The spaces then stay in the text.
    qsizetype next = i;
    while (next < chars.size() && chars.is(next, u' ')) ++next;
    if (next < chars.size() && chars.is(next, u'{')) return braced(readGroup());
    return QStringLiteral(" ");
  }
  if (name == u"tripledash") return QStringLiteral("{\\cdots}");
  if (name == u"overset" || name == u"underset") {
    const QString script = readGroup();
    const QString base = readGroup();
    // Spaces inside the braces of the base would otherwise defeat the lookup.
    const QString trimmed = platform::textutil::trimmedSpacesAndTabs(base).toString();
    QString stacked;
    if (const auto arrow = stackedArrows().constFind(trimmed); arrow != stackedArrows().constEnd()) {
      stacked = *arrow;
    } else if (trimmed.startsWith(u"\\mhchem")) {
      stacked = trimmed;
    } else {
      stacked = braced(base);
    }
    return stacked + (name == u"overset" ? u'^' : u'_') + braced(script);
  }
  if (const auto arrow = extensibleArrows().constFind(name); arrow != extensibleArrows().constEnd()) {
    // The bracket comes first in the input but its script is written last: "\xrightarrow[b]{a}"
    // becomes "\mhchemrightarrow^{a}_{b}". Empty arguments add no script.
    const std::optional<QString> below = readOptionalArgument();
    const QString above = readGroup();
    QString text = *arrow;
    if (!above.isEmpty()) text += QStringLiteral("^{") + above + u'}';
    if (below && !below->isEmpty()) text += QStringLiteral("_{") + *below + u'}';
    return text;
  }
  if (const auto arrow = arrowCommands().constFind(name); arrow != arrowCommands().constEnd()) return *arrow;
  // Other commands keep their name. Their arguments are still unread, so readUpTo rewrites them as
  // ordinary text.
  return u'\\' + name;
}

}  // namespace nv::Mhchem
