#include "MarkdownEngine/syntax/HTMLEscape.h"

namespace nv {

namespace {

QStringView entity(char16_t c) {
  switch (c) {
    case u'&': return u"&amp;";
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    case u'"': return u"&quot;";
    default: return {};
  }
}

}  // namespace

void appendHTMLEscaped(QString& out, QStringView text) {
  // Runs without a special character are copied whole.
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // All four special characters are at most '>'.
    if (text[i].unicode() > u'>') continue;
    const QStringView replacement = entity(text[i].unicode());
    if (replacement.isEmpty()) continue;
    out.append(text.sliced(runStart, i - runStart));
    out.append(replacement);
    runStart = i + 1;
  }
  out.append(text.sliced(runStart));
}

QString htmlEscape(QStringView text) {
  QString out;
  out.reserve(text.size() + 8);
  appendHTMLEscaped(out, text);
  return out;
}

}  // namespace nv
