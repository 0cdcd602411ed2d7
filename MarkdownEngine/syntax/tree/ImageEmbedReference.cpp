// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/tree/ImageEmbedReference.h"

#include <QRegularExpression>
#include <cmath>
#include <vector>

#include "Platform/text/NumberText.h"
#include "Platform/text/TextUtil.h"
#include "Platform/text/Uuid.h"

namespace nv {

namespace {

// Built once, on first use. Group 1 is the text between the brackets, which can hold neither "]"
// nor a line break, so an embed never spans lines.
const QRegularExpression& embedPattern() {
  static const QRegularExpression pattern(QStringLiteral("!\\[\\[([^\\]\\r\\n]*)\\]\\]"));
  return pattern;
}

}  // namespace

// Only the name is bound to its place. Later parts are recognised by form, so "a.png|300" has a
// width and no identifier. The first part of each form wins, and parts that fit neither are
// ignored.
std::optional<ImageEmbedReference> ImageEmbedReference::make(QStringView content) {
  const auto parts = content.split(u'|');
  if (parts.isEmpty()) return std::nullopt;
  const QStringView name = platform::textutil::trimmedWhitespaceAndNewlines(parts.first());
  if (name.isEmpty()) return std::nullopt;
  ImageEmbedReference reference(name.toString(), std::nullopt, std::nullopt);
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QStringView part = platform::textutil::trimmedWhitespaceAndNewlines(parts[i]);
    if (part.isEmpty()) continue;
    if (!reference.nodeID) {
      if (const auto uuid = parseStrictUuid(part)) {
        reference.nodeID = uuid;
        continue;
      }
    }
    if (!reference.requestedWidth) {
      const auto width = platform::parseDouble(part);
      // A width of zero or less leaves the field unset, so a later part can still supply it:
      // "a.png|0|300" gives 300.
      if (width && *width > 0) reference.requestedWidth = width;
    }
  }
  return reference;
}

std::optional<ImageEmbedReference> ImageEmbedReference::parse(QStringView markdown) {
  // Five is the length of "![[" and "]]" together, which keeps the length passed to mid from going
  // negative.
  if (markdown.size() < 5 || !markdown.startsWith(u"![[") || !markdown.endsWith(u"]]")) return std::nullopt;
  return make(markdown.mid(3, markdown.size() - 5));
}

QString ImageEmbedReference::replacingEmbeds(const QString& text,
                                             const std::function<QString(const ImageEmbedReference&)>& transform) {
  // All matches are gathered first and replaced from the last to the first, so a replacement of
  // another length does not shift the offsets still to be used. As a result, transform is called
  // in reverse text order.
  std::vector<QRegularExpressionMatch> matches;
  for (auto it = embedPattern().globalMatch(text); it.hasNext();) matches.push_back(it.next());
  QString result = text;
  for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
    // An embed without a name stays in the text untouched.
    if (const auto reference = make(m->capturedView(1))) {
      result.replace(m->capturedStart(0), m->capturedLength(0), transform(*reference));
    }
  }
  return result;
}

QString ImageEmbedReference::markdown() const {
  QStringList parts{name};
  if (nodeID) parts << uuidString(*nodeID);
  if (requestedWidth && *requestedWidth > 0) {
    const double w = *requestedWidth;
    // Whole widths are written without a fraction, 300.0 as "300". The bound keeps the cast well
    // inside the range of qint64.
    if (std::isfinite(w) && w == std::round(w) && std::abs(w) < 1e15) {
      parts << QString::number(qint64(w));
    } else {
      parts << platform::formatDouble(w);
    }
  }
  return QStringLiteral("![[") + parts.join(u'|') + QStringLiteral("]]");
}

}  // namespace nv
