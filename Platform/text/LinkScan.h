// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The raw address matches the link detector starts from, one scan per form,
// each match as far as its form reaches (trailing punctuation not yet
// dropped). The forms, as Unicode-aware expressions (the second caseless):
//   scheme: (?<![\w@.+\-])[A-Za-z][A-Za-z0-9+.\-]*://[^\s<>"]+
//   www:    (?<![\w@./:\-])www\.[^\s<>"]+
//   email:  (?<![\w.+\-%@])[A-Za-z0-9._%+\-]+@LABEL(?:\.LABEL)*\.[A-Za-z]{2,}(?![\w@])
//           with LABEL = [A-Za-z0-9](?:[A-Za-z0-9\-]*[A-Za-z0-9])?
// Matches come in text order and do not overlap within a form, as a global
// match of the expression gives them. A text that is not valid UTF-16 (a lone
// surrogate) has none, as such a subject has none for the expressions.
#include <QStringView>
#include <vector>

#include "Platform/text/Range.h"

namespace nv::platform::linkscan {

std::vector<Range> schemeAddresses(QStringView text);
std::vector<Range> wwwAddresses(QStringView text);
std::vector<Range> emailAddresses(QStringView text);

}  // namespace nv::platform::linkscan
