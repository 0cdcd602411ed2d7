// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text folded for matching that ignores letter case and diacritics, and
// optionally character width, without any locale. Folding works on
// user-perceived characters (grapheme clusters): each one is taken apart
// (canonically, or by compatibility when width is folded), stripped of its
// nonspacing marks, case folded and composed again. Every folded character
// remembers the source character it came from, so a match in folded text
// maps back onto the source.
#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

#include "Platform/text/Range.h"

namespace nv::platform::textutil {

enum class Folding {
  caseAndDiacritics,       // "Résumé" and "RESUME" alike
  caseDiacriticsAndWidth,  // also "Ａ" and "a", "ﬁ" and "fi"
};

struct FoldedText {
  QString text;
  // Folded character i spans [starts[i], starts[i + 1]) of `text`: one entry
  // more than there are folded characters.
  std::vector<qsizetype> starts{0};
  // The source character that folded character i came from. A source
  // character can fold to none ("◌́" alone) or to several ("ß" to "ss").
  std::vector<qsizetype> origins;
  // The source's character boundaries, 0 and its length included.
  std::vector<qsizetype> sourceBoundaries{0};

  qsizetype count() const { return qsizetype(origins.size()); }
  QStringView character(qsizetype i) const {
    return QStringView(text).sliced(starts[size_t(i)], starts[size_t(i) + 1] - starts[size_t(i)]);
  }
};

// Steps through the user-perceived characters of a text. Plain ASCII never
// reaches ICU; walks may interleave on one thread.
class CharacterWalk {
 public:
  explicit CharacterWalk(QStringView text);
  // The end of the character that begins at `start` (a boundary).
  qsizetype next(qsizetype start);

 private:
  QStringView text_;
  quint64 walk_;  // which walk the thread's break iterator was last set for
};

FoldedText foldedText(QStringView text, Folding folding);
// The same text as foldedText(text, folding).text, without the maps.
QString folded(QStringView text, Folding folding);

// Where `foldedNeedle` (a non-empty folded text) first lies in `haystack`
// on whole folded characters, starting with the folded characters of the
// source character at or after source unit `from`, as the range of source
// units it came from (on character boundaries); notFound when it lies nowhere.
Range findFolded(const FoldedText& haystack, QStringView foldedNeedle, qsizetype from = 0);

// Each place `foldedNeedle` (a non-empty folded text) lies in `text`, in
// order and not overlapping, as findFolded over foldedText(text, folding)
// finds them one after another, without folding the whole text: lines of
// plain ASCII are compared as they stand and only the other lines are
// folded, one at a time. `visit` gets each match's source range and
// answers whether to go on.
void findEachFolded(QStringView text, QStringView foldedNeedle, Folding folding,
                    const std::function<bool(Range)>& visit);

}  // namespace nv::platform::textutil
