// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An editor over a benchmark text as the application builds one: a scroll
// view showing a NativeTextView in its container, 900x700, with a
// coordinator as the view's delegate and the document built from the text.
#include <QString>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/view/ScrollView.h"

namespace nv::bench {

class BenchEditor {
 public:
  explicit BenchEditor(const QString& text);
  ~BenchEditor();
  BenchEditor(const BenchEditor&) = delete;
  BenchEditor& operator=(const BenchEditor&) = delete;

  NativeTextViewCoordinator& coordinator() { return coordinator_; }
  NativeTextView& view() { return *view_; }

 private:
  QString hostText_;
  bool wikiLinkActive_ = false;
  NativeTextViewCoordinator coordinator_;
  platform::ScrollView scroll_;
  NativeTextView* view_;
};

}  // namespace nv::bench
