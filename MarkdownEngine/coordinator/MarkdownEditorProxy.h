// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's handle on a live editor: find and replace, heading
// navigation and folds, the reading position, the text and the selection.
// It holds the editor's coordinator weakly (a proxy outlives editors) and
// answers neutral values (nothing, false, zero) when no editor is bound.
// The embedding binds it whenever it makes or updates its text view.
// The find members are virtual so that a stand-in can answer for an
// editor. Main thread only.
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "Platform/text/Range.h"
#include "Platform/textview/TextViewTypes.h"

class QWidget;

namespace nv {

class MarkdownSourceTransaction;
class NativeTextViewCoordinator;

class MarkdownEditorProxy {
 public:
  struct FindResult {
    int count = 0;  // matches of the query in the document
    int index = 0;  // the current match, from 0; 0 without matches
    friend bool operator==(const FindResult&, const FindResult&) = default;
  };
  // Where the reader is: meaningful only within one run of the program.
  struct NavigationPosition {
    QList<platform::Range> selectedRanges;
    platform::Affinity selectionAffinity = platform::Affinity::downstream;
    QPointF scrollOrigin;
    size_t textHash = 0;
    friend bool operator==(const NavigationPosition&, const NavigationPosition&) = default;
  };

  MarkdownEditorProxy();
  virtual ~MarkdownEditorProxy();
  MarkdownEditorProxy(const MarkdownEditorProxy&) = delete;
  MarkdownEditorProxy& operator=(const MarkdownEditorProxy&) = delete;

  virtual std::optional<QString> boundDocumentID() const;
  // The stored source and selection of the bound editor, for edits applied
  // later; throws MarkdownSourceTransactionError (unavailable without a
  // usable editor).
  std::shared_ptr<MarkdownSourceTransaction> captureSourceTransaction();
  // Empty once the proxy is gone: what transactions hold.
  std::weak_ptr<MarkdownEditorProxy* const> weakReference() const { return lifetime_; }
  // Whether the bound editor shows exactly `source` for `documentID`, its first styling done.
  bool isShowingSource(const QString& source, const std::optional<QString>& documentID) const;
  std::optional<NavigationPosition> captureNavigationPosition() const;
  // Refused silently unless the editor shows the same text in the same mode
  // and the ranges fit it.
  void restoreNavigationPosition(const QList<platform::Range>& selectedRanges, platform::Affinity selectionAffinity,
                                 QPointF scrollOrigin, size_t textHash);

  void revealHeading(int index, bool focusEditor = true);
  void toggleHeadingFold(int index);
  void toggleCurrentSection();
  void setAllHeadingsFolded(bool folded);
  // The first heading whose title equals the trimmed title, ignoring case.
  bool revealHeading(const QString& title);
  bool hasHeading(const QString& title) const;
  // A rectangle of the text view in its window's coordinates (origin at the top left).
  std::optional<QRectF> windowRect(const QRectF& textViewRect) const;

  // Find and replace in the text the reader sees.
  virtual FindResult find(const QString& query, std::optional<int> current);
  virtual FindResult findFromLine(const QString& query, int line);
  virtual FindResult replace(const QString& query, const QString& replacement, int index);
  // The number of matches replaced.
  virtual int replaceAll(const QString& query, const QString& replacement);
  virtual void endFind(std::optional<int> selectingMatch, bool focusEditor);
  // Heard after edits refresh the active query; installed on every bound editor.
  const std::function<void(FindResult)>& onFindResultsChange() const { return onFindResultsChange_; }
  void setOnFindResultsChange(std::function<void(FindResult)> callback);

  virtual std::optional<QString> text() const;
  QWidget* window() const;
  virtual std::optional<QString> selectedText() const;

  // Binds to `coordinator`; another coordinator than the bound one moves
  // sourceBindingGeneration on and gets the find-results callback.
  void bind(NativeTextViewCoordinator* coordinator);
  NativeTextViewCoordinator* coordinator() const;
  quint64 sourceBindingGeneration() const { return sourceBindingGeneration_; }

 private:
  std::optional<int> headingIndex(const QString& title, bool adopt) const;
  void installFindResultsCallback();

  QPointer<NativeTextViewCoordinator> coordinator_;
  quint64 sourceBindingGeneration_ = 0;
  std::function<void(FindResult)> onFindResultsChange_;
  const std::shared_ptr<MarkdownEditorProxy* const> lifetime_ = std::make_shared<MarkdownEditorProxy* const>(this);
};

}  // namespace nv
