// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/LinkDetector.h"

#include <algorithm>

#include "Platform/text/CharacterSets.h"
#include "Platform/text/LinkScan.h"
#include "Platform/text/UnitSearch.h"

namespace nv::platform::linkdetector {

namespace {

// Finds candidates in three forms and merges them into ordered matches. A cheap marker pass
// decides which of the linkscan scans run; scheme and www ranges are then trimmed, and what passes
// the check is pooled. Sorting the pool lets one sweep drop overlaps. Offsets count UTF-16 units
// of the original text throughout.
enum class Kind { scheme, www, email };

struct Candidate {
  qsizetype start;
  qsizetype end;
  Kind kind;
};

bool isTrailingPunctuation(QChar c) { return QStringView(u".,;:!?'\"*_~").contains(c); }

// Drops trailing punctuation and closing brackets without a partner.
qsizetype trimmedEnd(QStringView text, qsizetype start, qsizetype end) {
  for (;;) {
    if (end <= start) return end;
    const QChar last = text[end - 1];
    if (isTrailingPunctuation(last)) {
      --end;
      continue;
    }
    const char16_t open = last == u')' ? u'(' : last == u']' ? u'[' : last == u'}' ? u'{' : 0;
    if (open) {
      const QStringView body = text.mid(start, end - start);
      if (body.count(QChar(open)) < body.count(last)) {
        --end;
        continue;
      }
    }
    return end;
  }
}

bool acceptable(QStringView text, const Candidate& c) {
  const QStringView m = text.mid(c.start, c.end - c.start);
  switch (c.kind) {
    case Kind::scheme: {
      const qsizetype sep = m.indexOf(u"://");
      return sep >= 0 && m.size() > sep + 3;
    }
    case Kind::www: {
      // "www." then at least one more label and a dot.
      const QStringView host = m.mid(4);
      const qsizetype dot = host.indexOf(u'.');
      return dot > 0 && dot + 1 < host.size();
    }
    case Kind::email:
      return true;
  }
  return false;
}

// The markers each pattern needs: "://" after a scheme character, "www."
// (any case; no other character folds to "w") and "@" between an address
// character and a letter or digit. Most texts have none.
struct Markers {
  bool scheme = false;
  bool www = false;
  bool email = false;
};

Markers markersIn(QStringView text) {
  Markers found;
  const qsizetype size = text.size();
  // Reads 0 outside the text, so the tests below can look around a marker at either edge without
  // bounds checks.
  const auto at = [&](qsizetype i) { return i >= 0 && i < size ? text[i].unicode() : char16_t(0); };
  // Only the units that begin a marker are looked at.
  static constexpr unitsearch::UnitSet firsts{u'@', u':', u'w', u'W'};
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  for (qsizetype i = firsts.find(units, 0, size); i < size; i = firsts.find(units, i + 1, size)) {
    const char16_t c = units[i];
    // Markers may be looser than the scans but not stricter: a false hit costs one scan, a missed
    // one loses matches.
    if (c == u'@' && charset::isAsciiLetterOrDigit(at(i + 1))) {
      const char16_t before = at(i - 1);
      if (charset::isAsciiLetterOrDigit(before) || QStringView(u"._%+-").contains(QChar(before))) found.email = true;
    }
    if (c == u':' && at(i + 1) == u'/' && at(i + 2) == u'/') {
      const char16_t before = at(i - 1);
      if (charset::isAsciiLetterOrDigit(before) || QStringView(u"+.-").contains(QChar(before))) found.scheme = true;
    }
    // Setting bit 0x20 folds "W" (0x57) onto "w" (0x77), and no other unit lands there.
    if ((c | 0x20) == u'w' && (at(i + 1) | 0x20) == u'w' && (at(i + 2) | 0x20) == u'w' && at(i + 3) == u'.') {
      found.www = true;
    }
  }
  return found;
}

}  // namespace

std::vector<LinkMatch> matches(QStringView text) {
  if (text.size() < shortestMatch) return {};
  const Markers markers = markersIn(text);
  if (!markers.scheme && !markers.www && !markers.email) return {};
  std::vector<Candidate> candidates;
  const auto collect = [&](const std::vector<Range>& found, Kind kind) {
    for (const Range& match : found) {
      Candidate c{match.location, match.end(), kind};
      if (kind != Kind::email) c.end = trimmedEnd(text, c.start, c.end);
      if (acceptable(text, c)) candidates.push_back(c);
    }
  };
  if (markers.scheme) collect(linkscan::schemeAddresses(text), Kind::scheme);
  if (markers.www) collect(linkscan::wwwAddresses(text), Kind::www);
  if (markers.email) collect(linkscan::emailAddresses(text), Kind::email);

  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    // At equal starts the longer candidate comes first, so the sweep below keeps it and skips the
    // shorter.
    return a.start != b.start ? a.start < b.start : a.end > b.end;
  });
  std::vector<LinkMatch> result;
  qsizetype position = 0;
  for (const Candidate& c : candidates) {
    if (c.start < position) continue;
    const QString matched = text.mid(c.start, c.end - c.start).toString();
    QString url = matched;
    if (c.kind == Kind::www) url = QStringLiteral("http://") + matched;
    if (c.kind == Kind::email) url = QStringLiteral("mailto:") + matched;
    result.push_back({Range::fromBounds(c.start, c.end), url});
    position = c.end;
  }
  return result;
}

}  // namespace nv::platform::linkdetector
