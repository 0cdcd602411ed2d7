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
// all scalars, the same for the same text throughout one ranking.
class Alphabet {
 public:
  Key key(QStringView character) {
    if (character.size() == 1 && !character[0].isSurrogate()) return character[0].unicode();
    if (character.size() == 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate()) {
      return QChar::surrogateToUcs4(character[0], character[1]);
    }
    const auto found = composite_.constFind(character.toString());
    if (found != composite_.cend()) return *found;
    const Key made = firstComposite + Key(letters_.size());
    composite_.insert(character.toString(), made);
    letters_.push_back(platform::charset::isLetter(character.toString().toUcs4().value(0)));
    return made;
  }
  bool isLetter(Key key) const {
    if (key < 0x80) return platform::charset::isAsciiLetter(key);
    if (key < firstComposite) return platform::charset::isLetter(key);
    return letters_[key - firstComposite];
  }

 private:
  static constexpr Key firstComposite = 0x110000;
  QHash<QString, Key> composite_;
  std::vector<bool> letters_;
};

// The folded characters of `text` into `keys`; answers how many characters
// `text` itself has.
qsizetype encode(QStringView text, Alphabet& alphabet, std::vector<Key>& keys) {
  keys.clear();
  if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'\r'; })) {
    for (const QChar c : text) keys.push_back(c.toLower().unicode());
    return text.size();
  }
  const platform::textutil::FoldedText folded = platform::textutil::foldedText(text, Folding::caseDiacriticsAndWidth);
  for (qsizetype i = 0; i < folded.count(); ++i) keys.push_back(alphabet.key(folded.character(i)));
  return qsizetype(folded.sourceBoundaries.size()) - 1;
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

  QList<Match> matches;
  if (compact.isEmpty()) {
    for (qsizetype i = 0; i < std::min(limit, files.size()); ++i) matches.append({files[i], 0, {}});
    return matches;
  }
  Alphabet alphabet;
  std::vector<Key> q;
  const std::vector<qsizetype> bounds = platform::textutil::graphemeBoundaries(compact);
  for (size_t k = 1; k < bounds.size(); ++k) {
    q.push_back(alphabet.key(QStringView(compact).sliced(bounds[k - 1], bounds[k] - bounds[k - 1])));
  }

  std::vector<Key> candidate;
  std::vector<qint64> positions;
  for (const WorkspaceFile& file : files) {
    const qsizetype nameLength = encode(file.name(), alphabet, candidate);
    if (const auto score = bestMatchScore(q, candidate, alphabet, positions)) {
      matches.append({file, *score + nameBonus - nameLength, QList<qint64>(positions.begin(), positions.end())});
      continue;
    }
    const qsizetype pathLength = encode(file.relativePath, alphabet, candidate);
    if (const auto score = bestMatchScore(q, candidate, alphabet, positions)) {
      matches.append({file, *score - pathLength, {}});
    }
  }

  // By score first; only the runs of equal scores that reach into the
  // result are put in path order, so a short list costs few collations.
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.score > b.score; });
  const qsizetype kept = std::min(limit, matches.size());
  for (qsizetype run = 0; run < kept;) {
    qsizetype end = run + 1;
    while (end < matches.size() && matches[end].score == matches[run].score) ++end;
    std::stable_sort(matches.begin() + run, matches.begin() + end, [](const Match& a, const Match& b) {
      return platform::localizedStandardCompare(a.file.relativePath, b.file.relativePath) < 0;
    });
    run = end;
  }
  matches.resize(kept);
  return matches;
}

}  // namespace nv::QuickOpenRanking
