// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/QuickOpenRanking.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <vector>

#include "Platform/files/LocalizedCompare.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextFolding.h"
#include "Platform/text/TextUtil.h"

namespace nv::QuickOpenRanking {

namespace {

using platform::textutil::Folding;
using Key = char32_t;

constexpr qint64 nameBonus = 1000;
constexpr qint64 consecutiveBonus = 8;
constexpr qint64 wordStartBonus = 6;
constexpr qint64 firstPositionBonus = 10;
constexpr qint64 largestGapPenalty = 5;

// Folded characters as numbers, so that matching compares integers: a
// character of one scalar is that scalar, a longer one gets a number above
// all scalars, the same for the same text throughout one ranking. The
// folded form of each source character is kept for the ranking's length:
// a workspace's names use few distinct characters.
class Alphabet {
 public:
  bool isLetter(Key key) const {
    if (key < 0x80) return platform::charset::isAsciiLetter(key);
    if (key < firstComposite) return platform::charset::isLetter(key);
    return letters_[key - firstComposite];
  }

  // The folded characters of `text` into `keys`; answers how many
  // characters `text` itself has.
  qsizetype encode(QStringView text, std::vector<Key>& keys) {
    keys.clear();
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'\r'; })) {
      for (const QChar c : text) keys.push_back(asciiLower(c.unicode()));
      return text.size();
    }
    platform::textutil::CharacterWalk walk(text);
    qsizetype count = 0;
    for (qsizetype start = 0; start < text.size(); ++count) {
      const qsizetype end = walk.next(start);
      const QStringView character = text.sliced(start, end - start);
      start = end;
      if (character.size() == 1 && character[0].unicode() < 0x80) {
        keys.push_back(asciiLower(character[0].unicode()));
        continue;
      }
      const std::vector<Key>& folded = foldedKeys(character);
      keys.insert(keys.end(), folded.begin(), folded.end());
    }
    return count;
  }

  Key key(QStringView character) {
    if (character.size() == 1 && !character[0].isSurrogate()) return character[0].unicode();
    if (character.size() == 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate()) {
      return QChar::surrogateToUcs4(character[0], character[1]);
    }
    const QString text = character.toString();
    const auto found = composite_.constFind(text);
    if (found != composite_.cend()) return *found;
    const Key made = firstComposite + Key(letters_.size());
    composite_.insert(text, made);
    letters_.push_back(platform::charset::isLetter(text.toUcs4().value(0)));
    return made;
  }

 private:
  static constexpr Key firstComposite = 0x110000;
  static constexpr Key asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? Key(c + 32) : Key(c); }

  const std::vector<Key>& foldedKeys(QStringView character) {
    // Most characters are one unit: looked up without a copy of the text.
    if (character.size() == 1) {
      const auto found = unitFolds_.constFind(character[0].unicode());
      if (found != unitFolds_.cend()) return *found;
      return *unitFolds_.insert(character[0].unicode(), keysOf(character));
    }
    const QString source = character.toString();
    const auto found = folds_.constFind(source);
    if (found != folds_.cend()) return *found;
    return *folds_.insert(source, keysOf(character));
  }
  std::vector<Key> keysOf(QStringView character) {
    const platform::textutil::FoldedText folded =
        platform::textutil::foldedText(character, Folding::caseDiacriticsAndWidth);
    std::vector<Key> keys;
    for (qsizetype i = 0; i < folded.count(); ++i) keys.push_back(key(folded.character(i)));
    return keys;
  }

  QHash<QString, Key> composite_;
  std::vector<bool> letters_;
  QHash<char16_t, std::vector<Key>> unitFolds_;
  QHash<QString, std::vector<Key>> folds_;
};

// WorkspaceFile::name() without a copy.
QStringView nameOf(const WorkspaceFile& file) {
  const QStringView url(file.url);
  qsizetype slash = url.size();
  qsizetype dot = -1;
  while (slash > 0 && url[slash - 1] != u'/') {
    if (dot < 0 && url[slash - 1] == u'.') dot = slash - 1;
    --slash;
  }
  const QStringView last = url.sliced(slash);
  dot -= slash;
  return dot > 0 && dot + 1 < last.size() ? last.first(dot) : last;
}

bool isWordStart(const std::vector<Key>& text, size_t i, const Alphabet& alphabet) {
  if (i == 0) return true;
  const Key before = text[i - 1];
  if (before == U' ' || before == U'-' || before == U'_' || before == U'/' || before == U'.') return true;
  // A letter after a letter never starts a word, whatever its case.
  return !alphabet.isLetter(before) && alphabet.isLetter(text[i]);
}

// The query's characters found in order in `text`, each scored; nullopt
// when one is missing. With `preferWordStarts` a character that does not
// continue a run takes a later word start holding it over the first
// occurrence.
std::optional<qint64> matchScore(const std::vector<Key>& query, const std::vector<Key>& text, bool preferWordStarts,
                                 const Alphabet& alphabet, std::vector<qint64>& positions) {
  positions.clear();
  qint64 score = 0;
  size_t start = 0;
  for (const Key q : query) {
    if (start >= text.size()) return std::nullopt;
    const auto found = std::find(text.begin() + qsizetype(start), text.end(), q);
    if (found == text.end()) return std::nullopt;
    const size_t first = size_t(found - text.begin());
    const bool follows = !positions.empty() && first == size_t(positions.back()) + 1;
    size_t chosen = first;
    if (preferWordStarts && !follows && !isWordStart(text, first, alphabet)) {
      for (size_t k = first + 1; k < text.size(); ++k) {
        if (text[k] == q && isWordStart(text, k, alphabet)) {
          chosen = k;
          break;
        }
      }
    }
    if (!positions.empty() && chosen == size_t(positions.back()) + 1) score += consecutiveBonus;
    if (isWordStart(text, chosen, alphabet)) score += wordStartBonus;
    if (chosen == 0) score += firstPositionBonus;
    score -= std::min(qint64(chosen - start), largestGapPenalty);
    positions.push_back(qint64(chosen));
    start = chosen + 1;
  }
  return score;
}

std::optional<qint64> bestMatchScore(const std::vector<Key>& query, const std::vector<Key>& text,
                                     const Alphabet& alphabet, std::vector<qint64>& positions) {
  if (auto score = matchScore(query, text, true, alphabet, positions)) return score;
  return matchScore(query, text, false, alphabet, positions);
}

}  // namespace

QList<Match> rank(const QString& query, const QList<WorkspaceFile>& files, qsizetype limit) {
  Q_ASSERT(limit >= 0);
  QString compact = platform::textutil::folded(query, Folding::caseDiacriticsAndWidth);
  compact.removeIf([](QChar c) { return platform::charset::isWhitespaceOrNewline(c.unicode()); });

  if (compact.isEmpty()) {
    QList<Match> first;
    for (qsizetype i = 0; i < std::min(limit, files.size()); ++i) first.append({files[i], 0, {}});
    return first;
  }
  Alphabet alphabet;
  std::vector<Key> q;
  const std::vector<qsizetype> bounds = platform::textutil::graphemeBoundaries(compact);
  for (size_t k = 1; k < bounds.size(); ++k) {
    q.push_back(alphabet.key(QStringView(compact).sliced(bounds[k - 1], bounds[k] - bounds[k - 1])));
  }

  // Scores first, kept small; only the matches returned become Match values.
  struct Scored {
    qsizetype file;
    qint64 score;
    size_t hitsAt;  // the name hits' place in `hits`, none for a path match
    size_t hitCount;
  };
  std::vector<Scored> scored;
  scored.reserve(size_t(files.size()));
  std::vector<qint64> hits;
  hits.reserve(size_t(files.size()) * q.size());
  std::vector<Key> candidate;
  std::vector<qint64> positions;
  for (qsizetype i = 0; i < files.size(); ++i) {
    const WorkspaceFile& file = files[i];
    const qsizetype nameLength = alphabet.encode(nameOf(file), candidate);
    if (const auto score = bestMatchScore(q, candidate, alphabet, positions)) {
      scored.push_back({i, *score + nameBonus - nameLength, hits.size(), positions.size()});
      hits.insert(hits.end(), positions.begin(), positions.end());
      continue;
    }
    const qsizetype pathLength = alphabet.encode(file.relativePath, candidate);
    if (const auto score = bestMatchScore(q, candidate, alphabet, positions)) {
      scored.push_back({i, *score - pathLength, 0, 0});
    }
  }

  // By score; only the runs of equal scores that reach into the result are
  // put in path order, so a short list costs few collations.
  // In place: the listing order settles equal scores for now.
  std::sort(scored.begin(), scored.end(),
            [](const Scored& a, const Scored& b) { return a.score != b.score ? a.score > b.score : a.file < b.file; });
  const size_t kept = std::min(size_t(limit), scored.size());
  for (size_t run = 0; run < kept;) {
    size_t end = run + 1;
    while (end < scored.size() && scored[end].score == scored[run].score) ++end;
    std::stable_sort(
        scored.begin() + qsizetype(run), scored.begin() + qsizetype(end), [&files](const Scored& a, const Scored& b) {
          return platform::localizedStandardCompare(files[a.file].relativePath, files[b.file].relativePath) < 0;
        });
    run = end;
  }
  QList<Match> matches;
  matches.reserve(qsizetype(kept));
  for (size_t k = 0; k < kept; ++k) {
    const Scored& s = scored[k];
    const auto from = hits.begin() + qsizetype(s.hitsAt);
    matches.append({files[s.file], s.score, QList<qint64>(from, from + qsizetype(s.hitCount))});
  }
  return matches;
}

}  // namespace nv::QuickOpenRanking
