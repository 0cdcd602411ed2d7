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

QString htmlEscape(QStringView text) {
  // Runs without a special character are copied whole.
  const qsizetype size = text.size();
  qsizetype i = 0;
  while (i < size && entity(text[i].unicode()).isEmpty()) ++i;
  if (i == size) return text.toString();
  QString out;
  out.reserve(size + size / 8 + 8);
  qsizetype runStart = 0;
  for (; i < size; ++i) {
    const QStringView replacement = entity(text[i].unicode());
    if (replacement.isEmpty()) continue;
    out.append(text.sliced(runStart, i - runStart));
    out.append(replacement);
    runStart = i + 1;
  }
  out.append(text.sliced(runStart));
  return out;
}

}  // namespace nv
