// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/URIReference.h"

#include <arpa/inet.h>

#include <QByteArray>
#include <algorithm>

namespace nv {

namespace {

// Splits a URI reference into scheme, host, path, query and fragment, and refuses the whole text
// when a component breaks its grammar. The parse runs left to right over a view that shrinks as
// each component is cut off, so the steps cannot be reordered. The predicates at the top name
// ASCII character sets; isEncodedRun joins such a set with the check of percent-escapes, while
// isScheme and authorityHost handle the parts with more structure. User info and port are checked
// but do not reach the result.
bool isAlpha(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDecimalDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(QChar c) { return isDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool isUnreserved(QChar c) { return isAlpha(c) || isDecimalDigit(c) || QStringView(u"-._~").contains(c); }
bool isSubDelim(QChar c) { return QStringView(u"!$&'()*+,;=").contains(c); }

// Every character is in `allowed` or begins a "%" and two hexadecimal digits.
template <typename Allowed>
bool isEncodedRun(QStringView text, Allowed allowed) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'%') {
      // Both digits must lie inside the text: in "a%4" the "%" is at 1 and 1 + 2 reaches the size
      // 3, so it fails, while "a%41" passes.
      if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return false;
      i += 2;
    } else if (!allowed(text[i])) {
      return false;
    }
  }
  return true;
}

// "%" is left out on purpose, because isEncodedRun deals with escapes before it asks the set.
bool isPathCharacter(QChar c) { return isUnreserved(c) || isSubDelim(c) || c == u':' || c == u'@'; }

bool isScheme(QStringView text) {
  // The first character needs its own test, since the set below also takes digits and "+", "-",
  // ".", which may not lead.
  if (text.isEmpty() || !isAlpha(text.front())) return false;
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return isAlpha(c) || isDecimalDigit(c) || c == u'+' || c == u'-' || c == u'.'; });
}

// IP-literal without its brackets: an IPv6 address or "v" hex "." text.
bool isIPLiteral(QStringView text) {
  if (text.startsWith(u'v') || text.startsWith(u'V')) {
    const qsizetype dot = text.indexOf(u'.');
    // A missing dot (-1) and an empty version (dot at 1, as in "v.a") both fall below 2. "v1.a"
    // has its dot at 2, giving version "1" and rest "a"; "v1." fails for want of a rest.
    if (dot < 2 || dot + 1 >= text.size()) return false;
    const QStringView version = text.sliced(1, dot - 1);
    const QStringView rest = text.sliced(dot + 1);
    return std::all_of(version.begin(), version.end(), isHexDigit) &&
           std::all_of(rest.begin(), rest.end(), [](QChar c) { return isUnreserved(c) || isSubDelim(c) || c == u':'; });
  }
  // Filtering first leaves plain ASCII, so the Latin-1 conversion loses nothing and no NUL can cut
  // the C string short. It also refuses a zone suffix such as "%eth0".
  if (!std::all_of(text.begin(), text.end(), [](QChar c) { return isHexDigit(c) || c == u':' || c == u'.'; })) {
    return false;
  }
  in6_addr address;
  return ::inet_pton(AF_INET6, text.toLatin1().constData(), &address) == 1;
}

// [ userinfo "@" ] host [ ":" port ]; the host, or none when it breaks the
// grammar. An IPv4 address is a registered name as far as characters go.
std::optional<QString> authorityHost(QStringView authority) {
  // The split is at the first "@". A second one stays in the remainder, where neither the host
  // sets nor the port digits accept it.
  const qsizetype at = authority.indexOf(u'@');
  if (at >= 0) {
    const auto isUserInfo = [](QChar c) { return isUnreserved(c) || isSubDelim(c) || c == u':'; };
    if (!isEncodedRun(authority.first(at), isUserInfo)) return std::nullopt;
    authority = authority.sliced(at + 1);
  }
  QStringView host = authority;
  QStringView port;
  // A bracketed host holds colons itself, so the port is looked for after "]". In "[::1]:80" the
  // bracket closes at 4, the literal is "::1", the host keeps its brackets and the port is "80".
  if (authority.startsWith(u'[')) {
    const qsizetype close = authority.indexOf(u']');
    if (close < 0 || !isIPLiteral(authority.sliced(1, close - 1))) return std::nullopt;
    host = authority.first(close + 1);
    const QStringView after = authority.sliced(close + 1);
    if (!after.isEmpty() && !after.startsWith(u':')) return std::nullopt;
    port = after.isEmpty() ? after : after.sliced(1);
  } else {
    if (const qsizetype colon = authority.indexOf(u':'); colon >= 0) {
      host = authority.first(colon);
      port = authority.sliced(colon + 1);
    }
    const auto isRegName = [](QChar c) { return isUnreserved(c) || isSubDelim(c); };
    if (!isEncodedRun(host, isRegName)) return std::nullopt;
  }
  // An empty port passes, so "host:" is accepted. A second colon outside brackets ends up in the
  // port and fails here. The number's range is not checked.
  if (!std::all_of(port.begin(), port.end(), isDecimalDigit)) return std::nullopt;
  return host.toString();
}

}  // namespace

std::optional<URIReference> URIReference::parse(QStringView text) {
  URIReference uri;
  // Appendix B: ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?
  const qsizetype firstDelimiter = [&] {
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (QStringView(u":/?#").contains(text[i])) return i;
    }
    return text.size();
  }();
  // A ":" counts for the scheme when no other delimiter comes before it: "/a:b" has none. Text
  // before such a colon must be a valid scheme, so "1a:b" fails instead of being read as a path.
  if (firstDelimiter > 0 && firstDelimiter < text.size() && text[firstDelimiter] == u':') {
    const QStringView scheme = text.first(firstDelimiter);
    if (!isScheme(scheme)) return std::nullopt;
    uri.scheme = scheme.toString();
    text = text.sliced(firstDelimiter + 1);
  }
  // Captures `text` by reference, so each call measures what is left after the latest cut. Without
  // a stop character the component runs to the end.
  const auto componentEnd = [&](QStringView stops) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (stops.contains(text[i])) return i;
    }
    return text.size();
  };
  const bool hasAuthority = text.startsWith(u"//");
  if (hasAuthority) {
    text = text.sliced(2);
    const qsizetype end = componentEnd(u"/?#");
    uri.host = authorityHost(text.first(end));
    if (!uri.host) return std::nullopt;
    text = text.sliced(end);
  }
  const qsizetype pathEnd = componentEnd(u"?#");
  const QStringView path = text.first(pathEnd);
  text = text.sliced(pathEnd);
  if (!isEncodedRun(path, [](QChar c) { return isPathCharacter(c) || c == u'/'; })) return std::nullopt;
  // A relative reference's first segment cannot hold ":" (it would read as a
  // scheme).
  if (!uri.scheme && !hasAuthority) {
    // With no scheme taken, a colon in the first segment means the text starts with one, as in
    // ":a". "./a:b" passes because its first segment is ".".
    const qsizetype slash = path.indexOf(u'/');
    if (path.first(slash < 0 ? path.size() : slash).contains(u':')) return std::nullopt;
  }
  uri.path = path.toString();
  const auto isQueryCharacter = [](QChar c) { return isPathCharacter(c) || c == u'/' || c == u'?'; };
  if (text.startsWith(u'?')) {
    const qsizetype end = componentEnd(u"#");
    // `end` counts the "?" too: for "?a=1#x" it is 4, and the 3 characters after the mark are
    // "a=1". A lone "?" gives an empty query, not a missing one.
    const QStringView query = text.sliced(1, end - 1);
    if (!isEncodedRun(query, isQueryCharacter)) return std::nullopt;
    uri.query = query.toString();
    text = text.sliced(end);
  }
  // By now the text is empty or starts with "#". A further "#" in the fragment fails, as the query
  // set does not hold it.
  if (text.startsWith(u'#')) {
    const QStringView fragment = text.sliced(1);
    if (!isEncodedRun(fragment, isQueryCharacter)) return std::nullopt;
    uri.fragment = fragment.toString();
  }
  return uri;
}

}  // namespace nv
