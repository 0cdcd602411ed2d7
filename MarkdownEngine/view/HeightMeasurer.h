// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measures paragraph heights off the main thread: a batch of paragraphs,
// copied with one paragraph of context on each side, is laid out on a
// private storage and layout manager on a serial worker queue, and the
// heights come back to the main thread. One per ViewportLayout.
#include <functional>
#include <memory>
#include <vector>

#include "Platform/runtime/WorkQueue.h"

namespace nv::platform {
class AttributedString;
}

namespace nv {

class HeightMeasurer {
 public:
  struct Paragraph {
    qsizetype offset = 0;  // from the batch's start
    qsizetype length = 0;
    qreal height = 0;
    friend bool operator==(const Paragraph&, const Paragraph&) = default;
  };

  struct Result {
    quint64 generation = 0;
    qsizetype start = 0;
    std::vector<Paragraph> paragraphs;
  };

  // What one batch is laid out with.
  struct Request {
    qsizetype start = 0;        // where the measured paragraphs begin in the document
    qsizetype leadingSkip = 0;  // length of the leading context paragraph
    bool hasTrailingContext = false;
    bool usesFontLeading = true;
    quint64 generation = 0;
    qreal width = 0;
    qreal lineFragmentPadding = 0;
  };

  HeightMeasurer();
  // Waits for the batches already given to finish, so that no layout runs
  // on the worker once the view (and perhaps the application) is gone.
  ~HeightMeasurer();
  HeightMeasurer(const HeightMeasurer&) = delete;
  HeightMeasurer& operator=(const HeightMeasurer&) = delete;

  // Lays out `text` (a copy owned by the job) on the queue; `completion` runs
  // on the main thread with the batch's paragraphs, context left out.
  void measure(const platform::AttributedString& text, const Request& request, std::function<void(Result)> completion);

  // The private layout of `text`: each paragraph's offset, length and
  // fragment height. The empty line after a final terminator is left out,
  // as the view's own layout leaves it to the trailing height.
  static std::vector<Paragraph> layoutParagraphs(const platform::AttributedString& text, bool usesFontLeading,
                                                 qreal width, qreal lineFragmentPadding);

  const platform::workqueue::SerialQueue& queue() const { return queue_; }

 private:
  struct Pending;
  std::shared_ptr<Pending> pending_;
  platform::workqueue::SerialQueue queue_;
};

}  // namespace nv
