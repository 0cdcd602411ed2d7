// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds links in plain text: "scheme://…" addresses, "www.…" host names
// (given "http://") and e-mail addresses (given "mailto:"). Matches come in
// text order, never overlap, and leave out trailing punctuation and closing
// brackets that have no opening partner inside the match.
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "Platform/text/Range.h"

namespace nv::platform {

struct LinkMatch {
  Range range;                 // UTF-16 units of the text
  std::optional<QString> url;  // the absolute address
  friend bool operator==(const LinkMatch&, const LinkMatch&) = default;
};

namespace linkdetector {

// No match is shorter: "a://b" (an e-mail address takes "a@b.cd", a host
// name "www.a.b").
inline constexpr qsizetype shortestMatch = 5;

std::vector<LinkMatch> matches(QStringView text);

}  // namespace linkdetector
}  // namespace nv::platform
