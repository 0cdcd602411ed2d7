// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The undo records of source transactions. Each undo or redo step first
// checks, by SHA-256 digests of the stored and the shown text, that the view
// holds exactly the text the step was recorded for, in the same document,
// view, mode and undo manager; otherwise the step does nothing and leaves
// no reverse step. SourceUndoSync replays a text change after any undo or
// redo that leaves the view's text other than the coordinator expects.
// Main thread only.
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "MarkdownEngine/commands/MarkdownSourceEdit.h"
#include "MarkdownEngine/styling/WikiLinkService.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/text/Range.h"

namespace nv {
namespace platform {
class UndoManager;
struct Notification;
}  // namespace platform
class NativeTextView;
class NativeTextViewCoordinator;

class SourceTransactionHistory : public std::enable_shared_from_this<SourceTransactionHistory> {
 public:
  struct State {
    WikiLinkService::MetadataTable metadata;
    platform::Range selection;
    QByteArray sourceDigest;
    QByteArray displayDigest;
    State(WikiLinkService::MetadataTable metadata, platform::Range selection, const QString& source,
          const QString& display);
  };
  // Performing it applies `edits` and restores `restore`, only while the view matches `expected`.
  struct Record {
    State expected;
    QList<MarkdownSourceEdit> recorded;  // what led to `expected`
    QList<MarkdownSourceEdit> edits;
    State restore;
  };

  SourceTransactionHistory(NativeTextViewCoordinator* coordinator, NativeTextView* view,
                           platform::UndoManager* manager);

  // The identity and range checks of apply(): the view is the one the history
  // was made for and every edit fits its text.
  bool canApply(const QList<MarkdownSourceEdit>& edits) const;
  // Applies the display edits last to first and restores the identifiers,
  // metadata and selection of `state`; nothing unless canApply.
  void apply(const QList<MarkdownSourceEdit>& edits, const State& state);
  bool matchesCurrentText(const State& state) const;
  // Registers `record`'s reverse on the manager (target: the text view).
  void registerStep(const Record& record);
  // The undo manager's handler: the reverse record first, then the edits.
  void performStep(const Record& record);

  // A location after `edits` (ascending, not overlapping); bias 0 keeps a
  // selection start before an insertion at it, bias 1 moves an end behind.
  static qsizetype mapLocation(qsizetype location, const QList<MarkdownSourceEdit>& edits, int bias,
                               qsizetype selectionLength);

 private:
  bool sameIdentity() const;

  QPointer<NativeTextViewCoordinator> coordinator_;
  QPointer<NativeTextView> textView_;
  QPointer<platform::UndoManager> manager_;
  std::optional<QString> documentID_;
  bool rawMode_ = false;
};

class SourceUndoSync {
 public:
  explicit SourceUndoSync(NativeTextViewCoordinator* coordinator);
  ~SourceUndoSync();
  SourceUndoSync(const SourceUndoSync&) = delete;
  SourceUndoSync& operator=(const SourceUndoSync&) = delete;

  void handleUndoChange(const platform::Notification& notification);

 private:
  QPointer<NativeTextViewCoordinator> coordinator_;
  std::vector<platform::NotificationCenter::Token> observers_;
};

}  // namespace nv
