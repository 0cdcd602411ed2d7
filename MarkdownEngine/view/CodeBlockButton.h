// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The copy chip a host floats over a code block: the block's language in
// capitals and a copy symbol on a dark rounded chip, at the block's
// top-trailing corner. A click calls onCopy; copying is the host's job.
#include <QAbstractButton>
#include <functional>

#include "MarkdownEngine/view/CodeBlockSelection.h"

namespace nv {

class CodeBlockButton : public QAbstractButton {
  Q_OBJECT

 public:
  CodeBlockButton(CodeBlockSelection selection, qreal topInset, qreal trailingInset, std::function<void()> onCopy,
                  QWidget* parent = nullptr);

  const CodeBlockSelection& selection() const { return selection_; }
  qreal topInset() const { return topInset_; }
  qreal trailingInset() const { return trailingInset_; }
  const std::function<void()>& onCopy() const { return onCopy_; }

  // The chip's frame in the parent: `topInset` below the top of the block's
  // rectangle and `trailingInset` inside its trailing edge.
  QRectF chipFrame() const;
  // Moves and sizes the button to chipFrame().
  void place();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The language as shown, empty when there is none.
  QString label() const;
  QSizeF chipSize() const;

  CodeBlockSelection selection_;
  qreal topInset_ = 0;
  qreal trailingInset_ = 0;
  std::function<void()> onCopy_;
};

}  // namespace nv
