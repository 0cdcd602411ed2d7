// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/HeightMeasurer.h"

#include <condition_variable>
#include <mutex>

#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextStorage.h"

namespace nv {

using platform::LayoutFragment;

// Batches given to the queue and not yet laid out.
struct HeightMeasurer::Pending {
  // Guards count, which the thread calling measure, the worker and the destructor's wait all
  // touch.
  std::mutex mutex;
  std::condition_variable idle;
  int count = 0;
};

HeightMeasurer::HeightMeasurer()
    : pending_(std::make_shared<Pending>()),
      queue_(QStringLiteral("norvel.paragraph-height-measure"), platform::workqueue::QualityOfService::background) {}

HeightMeasurer::~HeightMeasurer() {
  std::unique_lock lock(pending_->mutex);
  // Waits on the count of unfinished layouts, not on deliveries: the worker lowers it before
  // posting the result, so a completion may still run on the main thread after this returns.
  pending_->idle.wait(lock, [&] { return pending_->count == 0; });
}

void HeightMeasurer::measure(const platform::AttributedString& text, const Request& request,
                             std::function<void(Result)> completion) {
  {
    // Counted before the job is queued, so the worker's decrement cannot come first and take the
    // count below zero.
    std::lock_guard lock(pending_->mutex);
    ++pending_->count;
  }
  // The job takes its own share of pending_ and no pointer to the measurer: the destructor may
  // return as soon as the count is zero, while the worker is still leaving its locked block.
  queue_.async([text, request, completion = std::move(completion), pending = pending_]() mutable {
    std::vector<Paragraph> all =
        layoutParagraphs(text, request.usesFontLeading, request.width, request.lineFragmentPadding);
    {
      std::lock_guard lock(pending->mutex);
      --pending->count;
      pending->idle.notify_all();
    }
    // The trailing context is the last paragraph laid out, so it goes before the offsets are
    // filtered.
    if (request.hasTrailingContext && !all.empty()) all.pop_back();
    Result result{request.generation, request.start, {}};
    for (Paragraph& paragraph : all) {
      // With leadingSkip 12, paragraphs at 0, 12 and 30 lose the first, and the others are
      // reported at 0 and 18.
      if (paragraph.offset < request.leadingSkip) continue;
      paragraph.offset -= request.leadingSkip;
      result.paragraphs.push_back(paragraph);
    }
    // Delivered in the default mode: results wait while the user tracks.
    platform::Scheduler::mainAsync([result = std::move(result), completion = std::move(completion)]() mutable {
      platform::Scheduler::instance().performNextTurn(
          platform::RunMode::defaultOnly, [result = std::move(result), completion = std::move(completion)]() mutable {
            Q_ASSERT(platform::isMainThread());
            completion(std::move(result));
          });
    });
  });
}

std::vector<HeightMeasurer::Paragraph> HeightMeasurer::layoutParagraphs(const platform::AttributedString& text,
                                                                        bool usesFontLeading, qreal width,
                                                                        qreal lineFragmentPadding) {
  // Declared before the manager, which is given its address, so that it is destroyed after it.
  platform::TextStorage storage(text);
  platform::LayoutManager manager;
  manager.setUsesFontLeading(usesFontLeading);
  manager.textContainer().setLineFragmentPadding(lineFragmentPadding);
  manager.textContainer().setSize(QSizeF(width, platform::TextContainer::unlimited));
  manager.setTextStorage(&storage);
  manager.ensureLayout(manager.documentRange());
  const qsizetype n = storage.length();
  std::vector<Paragraph> paragraphs;
  manager.enumerateFragments(0, {}, [&](LayoutFragment& fragment) {
    const platform::Range range = fragment.rangeInElement();
    qreal height = fragment.layoutFragmentFrame().height();
    const auto& lines = fragment.textLineFragments();
    // Text ending in a terminator gets an empty last line in its final fragment. The height then
    // stops at that line's top: lines at 0–20 and 20–40 give 20, not 40. A lone empty line keeps
    // its height.
    if (range.end() == n && lines.size() >= 2 && lines.back().characterRange().isEmpty())
      height = lines.back().typographicBounds().top();
    paragraphs.push_back(Paragraph{range.location, range.length, height});
    return true;
  });
  return paragraphs;
}

}  // namespace nv
