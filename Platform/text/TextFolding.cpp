// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/TextFolding.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <QVarLengthArray>
#include <algorithm>
#include <memory>

#include "Platform/text/TextUtil.h"

namespace nv::platform::textutil {

namespace {

constexpr bool isAscii(char16_t c) { return c < 0x80; }

// Units that always stand alone as characters between others of their
// kind: ASCII but CR, Latin letters with their accents precomposed, kana
// and CJK ideographs (none of them joins, extends or prepends). Two of
// them in a row are always apart.
constexpr bool isPlain(char16_t c) {
  return (c < 0x80 && c != u'\r') || (c >= 0x00C0 && c <= 0x024F) || (c >= 0x3041 && c <= 0x3096) ||
         (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x4E00 && c <= 0x9FFF);
}
constexpr char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

using Buffer = QVarLengthArray<UChar, 32>;

// Runs one of ICU's string transforms into `out`, growing it when asked to.
template <typename Transform>
bool transformed(Transform transform, const Buffer& in, Buffer& out) {
  UErrorCode status = U_ZERO_ERROR;
  out.resize(out.capacity());
  int32_t length = transform(in.data(), int32_t(in.size()), out.data(), int32_t(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(length);
    status = U_ZERO_ERROR;
    length = transform(in.data(), int32_t(in.size()), out.data(), int32_t(out.size()), &status);
  }
  if (U_FAILURE(status)) return false;
  out.resize(length);
  return true;
}

bool normalized(const UNormalizer2* form, const Buffer& in, Buffer& out) {
  return transformed([form](const UChar* src, int32_t length, UChar* dest, int32_t capacity,
                            UErrorCode* status) { return unorm2_normalize(form, src, length, dest, capacity, status); },
                     in, out);
}

bool caseFolded(const Buffer& in, Buffer& out) {
  return transformed(
      [](const UChar* src, int32_t length, UChar* dest, int32_t capacity, UErrorCode* status) {
        return u_strFoldCase(dest, capacity, src, length, U_FOLD_CASE_DEFAULT, status);
      },
      in, out);
}

// Appends the folded form of one character: decomposed, nonspacing marks
// dropped, case folded, composed. A character ICU refuses stays as it is.
void appendFolded(QStringView character, Folding folding, QString& out) {
  if (std::all_of(character.begin(), character.end(), [](QChar c) { return isAscii(c.unicode()); })) {
    for (const QChar c : character) out += QChar(asciiLower(c.unicode()));
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* decomposition =
      folding == Folding::caseDiacriticsAndWidth ? unorm2_getNFKDInstance(&status) : unorm2_getNFDInstance(&status);
  const UNormalizer2* composition = unorm2_getNFCInstance(&status);
  Buffer source(character.size());
  std::copy(character.utf16(), character.utf16() + character.size(), source.data());
  Buffer decomposed, stripped, foldedCase, composed;
  if (U_FAILURE(status) || !normalized(decomposition, source, decomposed)) {
    out += character;
    return;
  }
  for (int32_t i = 0; i < int32_t(decomposed.size());) {
    const int32_t start = i;
    UChar32 c;
    U16_NEXT(decomposed.data(), i, int32_t(decomposed.size()), c);
    if (u_charType(c) == U_NON_SPACING_MARK) continue;
    stripped.append(decomposed.data() + start, i - start);
  }
  if (!caseFolded(stripped, foldedCase) || !normalized(composition, foldedCase, composed)) {
    out += character;
    return;
  }
  out.append(reinterpret_cast<const QChar*>(composed.data()), composed.size());
}

// Folds `text` character by character; `visit` learns each source
// character's index and the units of `out` its folded form took.
template <typename Visit>
void foldCharacters(QStringView text, Folding folding, QString& out, Visit visit) {
  out.reserve(out.size() + text.size());
  CharacterWalk characters(text);
  qsizetype index = 0;
  for (qsizetype start = 0; start < text.size(); ++index) {
    const qsizetype end = characters.next(start);
    const qsizetype before = out.size();
    appendFolded(text.sliced(start, end - start), folding, out);
    visit(index, start, end, before);
    start = end;
  }
}

// The thread's break iterator and the walk it is set for.
struct WalkIterator {
  std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> iterator{nullptr, &ubrk_close};
  quint64 setFor = 0;
  quint64 lastWalk = 0;
};

WalkIterator& walkIterator() {
  thread_local WalkIterator shared;
  return shared;
}

}  // namespace

CharacterWalk::CharacterWalk(QStringView text) : text_(text), walk_(++walkIterator().lastWalk) {}

qsizetype CharacterWalk::next(qsizetype start) {
  const qsizetype size = text_.size();
  const char16_t c = text_[start].unicode();
  if (start + 1 == size && !QChar::isSurrogate(c)) return size;
  const char16_t d = start + 1 < size ? text_[start + 1].unicode() : 0;
  if (isPlain(c) && isPlain(d)) return start + 1;
  if (c == u'\r' && isAscii(d)) return d == u'\n' ? start + 2 : start + 1;
  // Set again whenever another walk has used it since.
  WalkIterator& shared = walkIterator();
  UErrorCode status = U_ZERO_ERROR;
  if (!shared.iterator) shared.iterator.reset(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
  if (!shared.iterator) return start + (QChar::isHighSurrogate(c) && start + 1 < size ? 2 : 1);
  if (shared.setFor != walk_) {
    status = U_ZERO_ERROR;
    ubrk_setText(shared.iterator.get(), reinterpret_cast<const UChar*>(text_.utf16()), int32_t(size), &status);
    shared.setFor = walk_;
  }
  const int32_t end = ubrk_following(shared.iterator.get(), int32_t(start));
  return end == UBRK_DONE ? size : end;
}

FoldedText foldedText(QStringView text, Folding folding) {
  FoldedText result;
  foldCharacters(text, folding, result.text, [&](qsizetype index, qsizetype, qsizetype end, qsizetype before) {
    result.sourceBoundaries.push_back(end);
    const QStringView piece = QStringView(result.text).sliced(before);
    if (piece.size() <= 1 || std::all_of(piece.begin(), piece.end(), [](QChar c) { return isAscii(c.unicode()); })) {
      // One folded character per unit ("ss" from "ß", "fi" from "ﬁ").
      for (qsizetype unit = 1; unit <= piece.size(); ++unit) {
        result.starts.push_back(before + unit);
        result.origins.push_back(index);
      }
      return;
    }
    const std::vector<qsizetype> bounds = graphemeBoundaries(piece);
    for (size_t k = 1; k < bounds.size(); ++k) {
      result.starts.push_back(before + bounds[k]);
      result.origins.push_back(index);
    }
  });
  return result;
}

QString folded(QStringView text, Folding folding) {
  QString out;
  foldCharacters(text, folding, out, [](qsizetype, qsizetype, qsizetype, qsizetype) {});
  return out;
}

Range findFolded(const FoldedText& haystack, QStringView foldedNeedle, qsizetype fromSource) {
  Q_ASSERT(!foldedNeedle.isEmpty());
  const QStringView text(haystack.text);
  const auto& starts = haystack.starts;
  const auto& bounds = haystack.sourceBoundaries;
  const qsizetype firstCharacter = std::lower_bound(bounds.begin(), bounds.end(), fromSource) - bounds.begin();
  const qsizetype firstFolded =
      std::lower_bound(haystack.origins.begin(), haystack.origins.end(), firstCharacter) - haystack.origins.begin();
  for (qsizetype from = starts[size_t(firstFolded)];;) {
    const qsizetype at = text.indexOf(foldedNeedle, from);
    if (at < 0) return Range::notFound();
    const auto first = std::lower_bound(starts.begin(), starts.end(), at);
    const auto last = std::lower_bound(first, starts.end(), at + foldedNeedle.size());
    if (*first == at && last != starts.end() && *last == at + foldedNeedle.size()) {
      const qsizetype firstSource = haystack.origins[size_t(first - starts.begin())];
      const qsizetype lastSource = haystack.origins[size_t(last - starts.begin()) - 1];
      return Range::fromBounds(haystack.sourceBoundaries[size_t(firstSource)],
                               haystack.sourceBoundaries[size_t(lastSource) + 1]);
    }
    from = at + 1;
  }
}

namespace {

bool isAsciiText(QStringView text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return isAscii(c.unicode()); });
}

// The matches of an ASCII needle in ASCII text, where every unit but a
// CR LF pair is a folded character of its own and folds to its lower case.
bool findEachAscii(QStringView text, qsizetype offset, QStringView needle, const std::function<bool(Range)>& visit) {
  const qsizetype m = needle.size();
  const char16_t first = needle[0].unicode();
  for (qsizetype i = 0, last = text.size() - m; i <= last;) {
    if (asciiLower(text[i].unicode()) != first) {
      ++i;
      continue;
    }
    qsizetype k = 1;
    while (k < m && asciiLower(text[i + k].unicode()) == needle[k].unicode()) ++k;
    if (k < m) {
      ++i;
      continue;
    }
    if (!visit(Range(offset + i, m))) return false;
    i += m;
  }
  return true;
}

}  // namespace

void findEachFolded(QStringView text, QStringView foldedNeedle, Folding folding,
                    const std::function<bool(Range)>& visit) {
  Q_ASSERT(!foldedNeedle.isEmpty());
  const auto foldAndFind = [&](qsizetype from, qsizetype to) {
    const FoldedText folded = foldedText(text.sliced(from, to - from), folding);
    for (qsizetype at = 0; at < to - from;) {
      const Range hit = findFolded(folded, foldedNeedle, at);
      if (hit.isNotFound()) return true;
      if (!visit(hit.shifted(from))) return false;
      at = hit.length > 0 ? hit.end() : hit.location + 1;
    }
    return true;
  };
  // A match never runs over a line break the needle does not hold: the text
  // breaks into characters the same way line by line (a break follows every
  // line feed), so each line is searched alone. A needle with a break in it
  // is looked for in the text folded whole.
  if (foldedNeedle.contains(u'\n') || foldedNeedle.contains(u'\r')) {
    foldAndFind(0, text.size());
    return;
  }
  const bool asciiNeedle = isAsciiText(foldedNeedle);
  // The ASCII lines since `plainFrom`, searched together when another line or the end comes.
  qsizetype plainFrom = 0;
  const auto flushPlain = [&](qsizetype to) {
    return !asciiNeedle || findEachAscii(text.sliced(plainFrom, to - plainFrom), plainFrom, foldedNeedle, visit);
  };
  for (qsizetype start = 0; start < text.size();) {
    const qsizetype feed = text.indexOf(u'\n', start);
    const qsizetype end = feed < 0 ? text.size() : feed + 1;
    if (!isAsciiText(text.sliced(start, end - start))) {
      if (!flushPlain(start) || !foldAndFind(start, end)) return;
      plainFrom = end;
    }
    start = end;
  }
  flushPlain(text.size());
}

}  // namespace nv::platform::textutil
