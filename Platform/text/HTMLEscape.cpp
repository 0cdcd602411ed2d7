#include "Platform/text/HTMLEscape.h"

#include "Platform/text/UnitSearch.h"

namespace nv {

namespace {

QStringView entity(char16_t c) {
  switch (c) {
    case u'&':
      return u"&amp;";
    case u'<':
      return u"&lt;";
    case u'>':
      return u"&gt;";
    case u'"':
      return u"&quot;";
    default:
      return {};
  }
}

}  // namespace

void appendHTMLEscaped(QString& out, QStringView text) {
  // Runs without a special character are copied whole.
  static constexpr platform::unitsearch::UnitSet special{u'&', u'<', u'>', u'"'};
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype n = text.size();
  qsizetype runStart = 0;
  for (qsizetype i = special.find(units, 0, n); i < n; i = special.find(units, i + 1, n)) {
    out.append(text.sliced(runStart, i - runStart));
    out.append(entity(units[i]));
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
