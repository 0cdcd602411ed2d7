// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Spell checking of a text view while the user types. The paragraphs an edit
// touches, and after a short pause the shown paragraphs not yet checked, are
// checked on a worker against a snapshot of their text; a long paragraph
// goes in slices. A result is applied on the main thread through the view's
// setSpellingState only when no edit reached its text since the snapshot
// (edits elsewhere just move it). Text whose spellingState attribute is 0 is
// never looked at, and the word being typed stays unmarked until the caret
// leaves it. Main thread only.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "Platform/text/Range.h"

namespace nv::platform {

class SpellChecker;
class TextView;

namespace workqueue {
class SerialQueue;
}

class ContinuousSpelling : public QObject {
  Q_OBJECT

 public:
  // Longest text checked as one piece; longer paragraphs are sliced at spaces.
  static constexpr qsizetype sliceLength = 4096;
  // Edits longer than this are checked only where they are shown.
  static constexpr qsizetype largeEdit = 65536;

  explicit ContinuousSpelling(TextView& view);
  ~ContinuousSpelling() override;

  SpellChecker& checker() const;
  // Null: the shared checker. Marks of the previous checker go.
  void setChecker(SpellChecker* checker);
  void setEnabled(bool on);
  // From the view's edit processing: `old` was replaced by `newLength` units.
  // An edit made while the view handles a key is typing.
  void textEdited(Range old, qsizetype newLength);
  // Nothing waits to be checked or applied.
  bool isIdle() const;
  // The whole marked word holding `index`, or not found.
  Range markedWordAt(qsizetype index) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Edit {
    quint64 generation = 0;
    Range old;
    qsizetype newLength = 0;
  };

  void connectChecker();
  void selectionChanged();
  void scheduleFlush();
  void flush();
  void scheduleVisibleCheck();
  void checkVisible();
  // The slices (whole paragraphs when short) covering `range`.
  QList<Range> units(Range range) const;
  void post(Range unit);
  void apply(quint64 epoch, quint64 generation, Range unit, const QList<Range>& misspelled);
  // Drops every mark and result in flight and checks the shown text anew.
  void restart();
  void forgetWord(const QString& word);
  bool isChecked(Range unit) const;
  void addChecked(Range unit);

  TextView& view_;
  QPointer<SpellChecker> ownChecker_;
  QList<QMetaObject::Connection> checkerConnections_;
  std::unique_ptr<workqueue::SerialQueue> queue_;
  bool enabled_ = false;
  // Results of an older epoch are dropped.
  quint64 epoch_ = 0;
  // Character edits so far, and those made while results were in flight.
  quint64 generation_ = 0;
  std::vector<Edit> edits_;
  int inFlight_ = 0;
  // Edited text waiting for the next turn.
  std::vector<Range> dirty_;
  bool flushScheduled_ = false;
  // Sorted, disjoint: text checked or being checked.
  std::vector<Range> checked_;
  // The misspelled word being typed, left unmarked.
  Range held_ = Range::notFound();
  bool typing_ = false;
  qsizetype typedEnd_ = 0;
};

}  // namespace nv::platform
