// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A quick test on a file's raw bytes for whether its text, folded for case
// and diacritics, can hold a folded query made of ASCII alone. Folding
// turns ASCII into its lower case and never joins two ASCII runs unless a
// character between them folds to ASCII or to nothing; so a file can hold
// the query only when its bytes hold it regardless of ASCII case, or when
// some character in it is one of those. No for both is a sure no; a yes
// still needs the full folded search. One filter per thread: it remembers
// which characters it has classified.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <optional>

namespace nv {

class FoldedByteFilter {
 public:
  // Nothing when the folded query holds anything but ASCII.
  static std::optional<FoldedByteFilter> make(const QString& foldedNeedle);

  bool mayContain(QByteArrayView bytes);

 private:
  explicit FoldedByteFilter(QByteArray needle);
  bool containsIgnoringCase(QByteArrayView bytes) const;
  // Folds to some non-ASCII text of its own, whatever stands around it.
  bool staysApart(char32_t character);

  QByteArray needle_;  // lower case
  QHash<char32_t, bool> apart_;
};

}  // namespace nv
