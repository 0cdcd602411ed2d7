// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/look/Typography.h"
#include "MarkdownEngine/styling/MarkdownFont.h"

namespace nv {

namespace {

// The CJK families of the stacks, in the order of the user's first language:
// Japanese first for a list that begins with "ja", Chinese first otherwise.
struct CJKPairs {
  // Both texts are ready-quoted names joined by commas, with no comma at either end; the stack
  // functions add the separators around them.
  QString sans;
  QString serif;
};

CJKPairs cjkPairs(const QStringList& preferredLanguages) {
  // Only the first language counts, and only its beginning: "ja-JP" puts the Japanese families
  // first, while a list of "en" then "ja" gets the Chinese-first order.
  if (!preferredLanguages.isEmpty() && preferredLanguages.first().startsWith(u"ja")) {
    return {QStringLiteral("\"Hiragino Sans\", \"PingFang SC\""),
            QStringLiteral("\"Hiragino Mincho ProN\", \"Songti SC\"")};
  }
  return {QStringLiteral("\"PingFang SC\", \"Hiragino Sans\""),
          QStringLiteral("\"Songti SC\", \"Hiragino Mincho ProN\"")};
}

QString sansSerifStack(const CJKPairs& cjk) {
  // system-ui and sans-serif carry no quotation marks because CSS reads a quoted name as an
  // ordinary family. The same goes for the generic names in the stacks below.
  return QStringLiteral("-apple-system, system-ui, ") + cjk.sans + QStringLiteral(", \"Helvetica Neue\", sans-serif");
}

QString serifStack(const CJKPairs& cjk) {
  return QStringLiteral("ui-serif, \"New York\", Georgia, ") + cjk.serif + QStringLiteral(", serif");
}

QString monospaceStack(const CJKPairs& cjk) {
  return QStringLiteral("ui-monospace, \"SF Mono\", Menlo, ") + cjk.sans + QStringLiteral(", monospace");
}

QString roundedStack(const CJKPairs& cjk) {
  return QStringLiteral("ui-rounded, \"SF Pro Rounded\", ") + cjk.sans + QStringLiteral(", sans-serif");
}

}  // namespace

QString cssQuotedFamily(QStringView family) {
  QString escaped = family.toString();
  // Backslashes go first, since the later steps insert backslashes of their own that would
  // otherwise be doubled.
  escaped.replace(u'\\', QStringLiteral("\\\\"));
  escaped.replace(u'"', QStringLiteral("\\\""));
  // The space ends the hexadecimal escape. Without it, a line feed followed by "b" would read as
  // the single escape \ab.
  escaped.replace(u'\n', QStringLiteral("\\a "));
  escaped.replace(u'\r', QStringLiteral("\\d "));
  // Written raw inside a style element, "</style>" would end it.
  escaped.replace(u'<', QStringLiteral("\\3C "));
  return u'"' + escaped + u'"';
}

QString TypographySettings::cssFontStack(QStringView family, const QStringList& preferredLanguages) {
  const CJKPairs cjk = cjkPairs(preferredLanguages);
  // The design names and the system font are caught before the general case, which would quote
  // them as if they were installed families.
  if (family == MarkdownFont::systemSerif) return serifStack(cjk);
  if (family == MarkdownFont::systemMonospaced) return monospaceStack(cjk);
  if (family == MarkdownFont::systemRounded) return roundedStack(cjk);
  if (family == u"SF Pro") return sansSerifStack(cjk);
  // The named family comes first and the sans-serif stack stays behind it, for a reader's machine
  // that lacks the font or some of its glyphs.
  return cssQuotedFamily(family) + QStringLiteral(", ") + sansSerifStack(cjk);
}

QString TypographySettings::cssCodeFontStack(const ThemeFile& theme, const TypographyEnvironment& environment) const {
  const QString stack = monospaceStack(cjkPairs(environment.preferredLanguages));
  const auto name = codeFontName(theme, environment);
  // The legacy choice gives no name, and the monospaced design is already what the stack
  // describes, so neither puts a family in front.
  if (!name || *name == MarkdownFont::systemMonospaced) return stack;
  return cssQuotedFamily(*name) + QStringLiteral(", ") + stack;
}

}  // namespace nv
