// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/documents/DiagramSVG.h"

#include <QRegularExpression>
#include <cmath>
#include <functional>

#include "Platform/text/NumberText.h"

namespace nv {

namespace {

// The library's \w, \d and \s are Unicode-aware.
QRegularExpression pattern(const char* text) {
  return QRegularExpression(QString::fromLatin1(text), QRegularExpression::UseUnicodePropertiesOption);
}

struct Patterns {
  // Captures the name with its underscore but without the dashes, the form in which postProcessSVG
  // stores locals. A reference that carries a fallback does not match.
  QRegularExpression local = pattern(R"re(var\(--(_[\w-]+)\))re");
  // The fallback may hold one level of parentheses, as in rgb(0, 0, 0). Without that allowance the
  // match would fail on such colours and the reference would stay.
  QRegularExpression table = pattern(R"re(var\(--dravo-([\w-]+)\s*,\s*([^()]*(?:\([^()]*\)[^()]*)*)\))re");
  QRegularExpression style = pattern(R"re( style="[^"]*")re");
  QRegularExpression boldAttribute = pattern(R"re(font-weight="bold")re");
  QRegularExpression boldStyle = pattern(R"re(font-weight:\s*bold)re");
  QRegularExpression pixels = pattern(R"re((\d+(?:\.\d+)?)px)re");
  // Matches a text element only when it consists entirely of line spans carrying x and y. Group 1
  // is the element's attributes and group 2 the run of lines; a line may contain plain inner
  // spans, one level deep.
  QRegularExpression lines = pattern(
      R"re(<text([^>]*)>((?:<tspan x="[^"]*" y="[^"]*">(?:[^<]|<tspan[^>]*>[^<]*</tspan>)*</tspan>)+)</text>)re");
  QRegularExpression line =
      pattern(R"re(<tspan x="([^"]*)" y="([^"]*)">((?:[^<]|<tspan[^>]*>[^<]*</tspan>)*)</tspan>)re");
};

const Patterns& patterns() {
  // Compiled on first use; C++ makes this initialisation safe when several threads arrive
  // together.
  static const Patterns compiled;
  return compiled;
}

// Every match replaced at once; replacements are never searched again.
QString replaceAll(const QString& text, const QRegularExpression& expression,
                   const std::function<QString(const QRegularExpressionMatch&)>& replacement) {
  QString out;
  qsizetype last = 0;
  auto matches = expression.globalMatch(text);
  if (!matches.hasNext()) return text;
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    out += QStringView(text).mid(last, match.capturedStart() - last);
    out += replacement(match);
    // Offsets refer to the original text, so the growing output never shifts them.
    last = match.capturedEnd();
  }
  out += QStringView(text).mid(last);
  return out;
}

QString trimSpacesAndTabs(QString text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
  while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  return text.mid(start, end - start);
}

// A name in the table wins over the fallback: "var(--dravo-bg, #ffffff)" becomes #1e1e1e with the
// dark table and #ffffff with the empty light one.
QString resolveTable(const QString& text, const QHash<QString, QString>& variables) {
  return replaceAll(text, patterns().table, [&](const QRegularExpressionMatch& m) {
    const auto found = variables.constFind(m.captured(1));
    return found != variables.cend() ? *found : trimSpacesAndTabs(m.captured(2));
  });
}

// Rule R: locals first, then the table's variables with their fallbacks.
QString resolve(const QString& text, const QHash<QString, QString>& locals, const QHash<QString, QString>& variables) {
  if (!text.contains(u"var(")) return text;
  // A local the root did not define becomes currentColor. Replacements are not searched for
  // further locals, so a local whose value names another local leaves a reference behind, and
  // postProcessSVG then gives nothing.
  const QString withLocals = replaceAll(text, patterns().local, [&](const QRegularExpressionMatch& m) {
    return locals.value(m.captured(1), QStringLiteral("currentColor"));
  });
  return resolveTable(withLocals, variables);
}

// The value of ` name="…"` in `head`; nothing when absent or not closed.
std::optional<QString> attribute(const QString& head, const QString& name) {
  // The leading space keeps a search for width from stopping at stroke-width.
  const QString opener = u' ' + name + QStringLiteral("=\"");
  const qsizetype start = head.indexOf(opener);
  if (start < 0) return std::nullopt;
  const qsizetype from = start + opener.size();
  const qsizetype end = head.indexOf(u'"', from);
  if (end < 0) return std::nullopt;
  return head.mid(from, end - from);
}

std::optional<double> dimension(const QString& head, const QString& name) {
  const auto text = attribute(head, name);
  if (!text) return std::nullopt;
  const auto value = platform::parseDouble(*text);
  // Finite only: "inf" and "1e999" would make a drawing of infinite size.
  if (!value || !std::isfinite(*value) || *value <= 1) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ProcessedSVG> postProcessSVG(const QString& svg, const QHash<QString, QString>& variables,
                                           const QString& fontFamily) {
  // The head stops just before the ">" and the rest starts with it, so new attributes can simply
  // be appended to the head.
  const qsizetype close = svg.indexOf(u'>');
  if (close < 0) return std::nullopt;
  const QString head = svg.left(close);
  QString rest = svg.mid(close);

  const auto width = dimension(head, QStringLiteral("width"));
  const auto height = dimension(head, QStringLiteral("height"));
  if (!width || !height) return std::nullopt;

  // The root's style is read in full before anything is rewritten, because the body refers to
  // locals declared there.
  QHash<QString, QString> locals;
  QString fontSize = QStringLiteral("14");
  std::optional<QString> color;
  const QString style = attribute(head, QStringLiteral("style")).value_or(QString());
  for (const QString& piece : style.split(u';', Qt::SkipEmptyParts)) {
    const qsizetype colon = piece.indexOf(u':');
    if (colon < 0) continue;
    const QString name = trimSpacesAndTabs(piece.left(colon));
    const QString value = trimSpacesAndTabs(piece.mid(colon + 1));
    if (name.startsWith(u"--_")) {
      // Dropping two characters turns "--_line" into "_line", the key the local pattern captures.
      // Table variables inside the value are settled now.
      locals.insert(name.mid(2), resolveTable(value, variables));
    } else if (name == u"font") {
      const auto match = patterns().pixels.match(value);
      // Takes the first pixel size in the shorthand: "500 16px Inter" gives 16. Without one the
      // size stays 14.
      if (match.hasMatch()) fontSize = match.captured(1);
    } else if (name == u"color") {
      // Kept unresolved until the loop ends, since the colour may name a local declared after it.
      color = value;
    }
  }

  // The style attribute goes only after its values were collected above; the font size, family and
  // colour return as plain attributes.
  QString newHead = replaceAll(head, patterns().style, [](const QRegularExpressionMatch&) { return QString(); });
  newHead += QStringLiteral(" font-size=\"") + fontSize + QStringLiteral("\" font-family=\"") + fontFamily + u'"';
  if (color) newHead += QStringLiteral(" color=\"") + resolve(*color, locals, variables) + u'"';
  newHead = resolve(newHead, locals, variables);
  rest = resolve(rest, locals, variables);

  // A plain search is cheaper than two pattern passes, and many drawings may contain no bold text.
  if (rest.contains(u"bold")) {
    rest = replaceAll(rest, patterns().boldAttribute,
                      [](const QRegularExpressionMatch&) { return QStringLiteral("font-weight=\"700\""); });
    rest = replaceAll(rest, patterns().boldStyle,
                      [](const QRegularExpressionMatch&) { return QStringLiteral("font-weight:700"); });
  }
  if (rest.contains(u"<tspan x=")) {
    // Each line becomes a text element with the outer element's attributes and the line's own
    // position: a label with lines at y 10 and y 24 turns into two elements at those heights.
    // Inner spans are carried over unchanged.
    rest = replaceAll(rest, patterns().lines, [](const QRegularExpressionMatch& text) {
      QString pieces;
      auto lines = patterns().line.globalMatch(text.captured(2));
      while (lines.hasNext()) {
        const auto line = lines.next();
        pieces += QStringLiteral("<text") + text.captured(1) + QStringLiteral(" x=\"") + line.captured(1) +
                  QStringLiteral("\" y=\"") + line.captured(2) + QStringLiteral("\">") + line.captured(3) +
                  QStringLiteral("</text>");
      }
      return pieces;
    });
  }
  const QString result = newHead + rest;
  // Tested last, over head and body together, so a reference that survived any of the steps above
  // rejects the drawing instead of leaving a colour unresolved.
  if (result.contains(u"var(")) return std::nullopt;
  return ProcessedSVG{result, QSizeF(*width, *height)};
}

}  // namespace nv
