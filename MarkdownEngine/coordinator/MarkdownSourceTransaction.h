// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A frozen view of the editor's stored source and selection, captured
// through MarkdownEditorProxy::captureSourceTransaction(), against which a
// host applies edits later as one named undo step. It refuses once the
// editor changed in any way (text, document, binding, window, mode) and is
// used at most once: every apply() ends it. It holds only weak references,
// so it never keeps an editor, a window or a document alive.
// Main thread only; errors are MarkdownSourceTransactionError values.
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "MarkdownEngine/commands/MarkdownSourceEdit.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/text/Range.h"

class QObject;
class QWidget;

namespace nv {
namespace platform {
class TextStorage;
}
class MarkdownEditorProxy;
class NativeTextView;
class NativeTextViewCoordinator;

class MarkdownSourceTransaction {
 public:
  enum class State { active, expired, consumed };

  // The capture: throws unavailable, invalidRange or unsupportedMapping.
  explicit MarkdownSourceTransaction(MarkdownEditorProxy& proxy);
  ~MarkdownSourceTransaction();
  MarkdownSourceTransaction(const MarkdownSourceTransaction&) = delete;
  MarkdownSourceTransaction& operator=(const MarkdownSourceTransaction&) = delete;

  const QString& source() const { return source_; }
  // In source coordinates.
  platform::Range selection() const { return selection_; }
  State state() const { return state_; }

  // Succeeds only while active and the editor is exactly as captured;
  // a difference expires the transaction.
  void validate();
  // True when applied as one undo step named `actionName`; false when
  // nothing would change. Ends the transaction on every outcome.
  bool apply(const QList<MarkdownSourceEdit>& edits, const QString& actionName);
  // Ends the transaction without a change; may be called repeatedly.
  void cancel();

 private:
  class WindowCloseFilter;

  QString source_;
  platform::Range selection_;
  State state_ = State::active;
  std::weak_ptr<MarkdownEditorProxy* const> proxy_;
  QPointer<NativeTextViewCoordinator> coordinator_;
  QPointer<NativeTextView> textView_;
  QPointer<platform::TextStorage> storage_;
  QPointer<QWidget> window_;
  std::optional<QString> documentID_;
  quint64 bindingGeneration_ = 0;
  quint64 proxyGeneration_ = 0;
  bool rawMode_ = false;
  MarkdownSourceMapping mapping_;
  std::vector<platform::NotificationCenter::Token> observers_;
  std::unique_ptr<WindowCloseFilter> windowFilter_;
};

}  // namespace nv
