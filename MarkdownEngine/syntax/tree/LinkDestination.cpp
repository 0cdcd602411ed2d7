// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/tree/LinkDestination.h"

#include "Platform/text/PercentEncoding.h"
#include "Platform/text/TextUtil.h"

namespace nv::linkdestination {

QStringView angleBracketed(QStringView destination) {
  const QStringView text = platform::textutil::trimmedWhitespaceAndNewlines(destination);
  if (text.size() < 2 || !text.startsWith(u'<') || !text.endsWith(u'>')) return {};
  return text.sliced(1, text.size() - 2);
}

QString address(QStringView destination) {
  const QStringView inside = angleBracketed(destination);
  if (inside.isNull()) return destination.toString();
  // The unreserved and reserved characters of URLs, and escapes already written, stand as they are.
  return platform::percent::encoded(inside, u"-._~:/?#[]@!$&'()*+,;=%");
}

}  // namespace nv::linkdestination
