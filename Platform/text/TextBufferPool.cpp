// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/TextBufferPool.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "Platform/runtime/FreePages.h"
#include "Platform/runtime/Releaser.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv::platform::textbuffers {

namespace {

// Two texts per edit (the text and a stored form of it) live for about two
// edits after they are replaced: a few more than that are kept.
constexpr std::size_t textBufferPoolSize = 6;

// The buffers are shared by every thread: the editing thread keeps the texts
// it replaced, and the background copy for the next edit reuses them.
struct TextBufferPool {
  std::mutex lock;
  std::deque<QString> buffers;
};

TextBufferPool& textBufferPool() {
  static TextBufferPool pool;
  return pool;
}

// An empty buffer of at least `length` units that nobody else holds.
QString textBufferTake(qsizetype length) {
  QString buffer;
  {
    TextBufferPool& pool = textBufferPool();
    const std::lock_guard guard(pool.lock);
    // A buffer held only by the pool stays so: nobody else can reach it.
    const auto free = std::find_if(pool.buffers.begin(), pool.buffers.end(),
                                   [&](const QString& kept) { return kept.isDetached() && kept.capacity() >= length; });
    if (free != pool.buffers.end()) {
      buffer = std::move(*free);
      pool.buffers.erase(free);
    }
  }
  if (!buffer.isNull()) {
    buffer.resize(0);
  } else {
    // Room to grow for the edits to come, so the buffer can serve again.
    buffer.reserve(length + length / 8);
  }
  return buffer;
}

// Keeps a replaced large text; the oldest kept one goes when there are too
// many, let go of off this thread since it may be the last holder.
void textBufferKeep(QString text) {
  QString oldest;
  {
    TextBufferPool& pool = textBufferPool();
    const std::lock_guard guard(pool.lock);
    pool.buffers.push_back(std::move(text));
    if (pool.buffers.size() <= textBufferPoolSize) return;
    oldest = std::move(pool.buffers.front());
    pool.buffers.pop_front();
  }
  releaser::release(std::move(oldest));
}

// Makes sure a buffer for a text of `length` units that nobody holds waits
// in the pool, its pages touched: the first copy of a burst of edits, made
// on the editing thread once their text is shared, goes into it.
void textBufferReserve(qsizetype length) {
  {
    TextBufferPool& pool = textBufferPool();
    const std::lock_guard guard(pool.lock);
    if (std::any_of(pool.buffers.begin(), pool.buffers.end(),
                    [&](const QString& kept) { return kept.isDetached() && kept.capacity() >= length; }))
      return;
  }
  QString buffer;
  buffer.reserve(length + length / 8);
  buffer.fill(QChar(u' '), buffer.capacity());
  buffer.resize(0);
  textBufferKeep(std::move(buffer));
}

// A copy of one text made ahead of its next edit. `source` holds the text
// copied, so its buffer cannot be reused for another text while the copy is
// kept: the same buffer and length mean the same characters.
struct PreparedCopy {
  QString source;
  QString copy;
  // The text to copy next, while a copy is being made.
  QString wanted;
  bool running = false;
};

std::mutex& preparedCopyLock() {
  static std::mutex lock;
  return lock;
}

PreparedCopy& preparedCopy() {
  static PreparedCopy prepared;
  return prepared;
}

bool preparedCopyMatches(const PreparedCopy& prepared, const QString& text) {
  return !prepared.copy.isNull() && prepared.source.constData() == text.constData() &&
         prepared.source.size() == text.size();
}

// The prepared copy of `text`, taken; none when there is none for it.
std::optional<QString> takePreparedCopy(const QString& text) {
  QString source;  // let go of outside the lock
  const std::lock_guard guard(preparedCopyLock());
  PreparedCopy& prepared = preparedCopy();
  if (!preparedCopyMatches(prepared, text)) return std::nullopt;
  source = std::exchange(prepared.source, QString());
  return std::exchange(prepared.copy, QString());
}

// Copies the wanted texts one after another until none is left.
void preparedCopyRun() {
  for (;;) {
    QString source, replaced[2];
    {
      const std::lock_guard guard(preparedCopyLock());
      PreparedCopy& prepared = preparedCopy();
      source = std::exchange(prepared.wanted, QString());
      if (source.isNull()) {
        prepared.running = false;
        return;
      }
    }
    // A kept buffer when one is free: its pages are in use already.
    QString copy = textBufferTake(source.size());
    copy.append(source);
    textBufferReserve(source.size());
    const std::lock_guard guard(preparedCopyLock());
    PreparedCopy& prepared = preparedCopy();
    // The texts replaced are let go of after the lock, on this thread.
    replaced[0] = std::exchange(prepared.source, std::move(source));
    replaced[1] = std::exchange(prepared.copy, std::move(copy));
  }
}

QString textBufferBuild(QStringView source, Range range, QStringView replacement) {
  QString result = textBufferTake(source.size() - range.length + replacement.size());
  result.append(source.first(range.location));
  result.append(replacement);
  result.append(source.sliced(range.end()));
  return result;
}

}  // namespace

void replace(QString& text, Range range, QStringView replacement) {
  const qsizetype length = text.size() - range.length + replacement.size();
  if (text.isDetached() || length < pooledLength) {
    text.replace(range.location, range.length, replacement.data(), replacement.size());
    return;
  }
  if (std::optional<QString> copy = takePreparedCopy(text)) {
    // The copy is nobody else's: the edit moves only what follows the range.
    copy->replace(range.location, range.length, replacement.data(), replacement.size());
    textBufferKeep(std::exchange(text, std::move(*copy)));
    return;
  }
  QString result = textBufferBuild(text, range, replacement);
  textBufferKeep(std::exchange(text, std::move(result)));
}

QString replaced(const QString& source, Range range, QStringView replacement) {
  if (source.size() - range.length + replacement.size() < pooledLength) {
    QString result = source;
    result.replace(range.location, range.length, replacement.data(), replacement.size());
    return result;
  }
  QString result = textBufferBuild(source, range, replacement);
  textBufferKeep(source);
  return result;
}

void prepareCopy(const QString& text) {
  if (text.size() < pooledLength || text.isDetached()) return;
  QString previous;  // let go of outside the lock
  {
    const std::lock_guard guard(preparedCopyLock());
    PreparedCopy& prepared = preparedCopy();
    if (preparedCopyMatches(prepared, text)) return;
    previous = std::exchange(prepared.wanted, text);
    if (std::exchange(prepared.running, true)) return;
  }
  workqueue::async(workqueue::QualityOfService::utility, preparedCopyRun);
}

bool hasPreparedCopy(const QString& text) {
  const std::lock_guard guard(preparedCopyLock());
  return preparedCopyMatches(preparedCopy(), text);
}

void releaseSpare(Reserve reserve) {
  std::deque<QString> spare;
  {
    TextBufferPool& pool = textBufferPool();
    const std::lock_guard guard(pool.lock);
    spare.swap(pool.buffers);
    if (reserve == Reserve::one) {
      // The largest buffer nobody else holds: it fits the next copy.
      auto kept = spare.end();
      for (auto it = spare.begin(); it != spare.end(); ++it)
        if (it->isDetached() && (kept == spare.end() || it->capacity() > kept->capacity())) kept = it;
      if (kept != spare.end()) {
        pool.buffers.push_back(std::move(*kept));
        spare.erase(kept);
      }
    }
  }
  if (spare.empty()) return;
  // Unmapping the buffers and trimming the heaps takes a few milliseconds.
  workqueue::async(workqueue::QualityOfService::background, [spare = std::move(spare)]() mutable {
    spare.clear();
    memory::returnFreePages();
  });
}

qsizetype pooledCount() {
  TextBufferPool& pool = textBufferPool();
  const std::lock_guard guard(pool.lock);
  return qsizetype(pool.buffers.size());
}

}  // namespace nv::platform::textbuffers
