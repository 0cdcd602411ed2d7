// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words of a text that a spell checker should look at, by the Unicode
// word-break rules: "don't" and "don’t" are one word and so is a letter with
// its combining marks; hyphens and slashes separate words. Numbers, words
// holding a digit or "_", all-capital words (acronyms), ideographic and kana
// runs, and words inside something that looks like a URL, an e-mail address
// or a file name ("www.", "://", "@", an inner ".") are left out.
#include <QList>
#include <QStringView>

#include "Platform/text/Range.h"

namespace nv::platform::spellwords {

QList<Range> wordsToCheck(QStringView text);

}  // namespace nv::platform::spellwords
