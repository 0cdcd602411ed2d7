// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/TextBufferPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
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

// textBufferReserve on a background thread, one at a time.
void reserveSoon(qsizetype length) {
  static std::atomic<bool> reserving = false;
  if (reserving.exchange(true)) return;
  workqueue::async(workqueue::QualityOfService::background, [length] {
    textBufferReserve(length);
    reserving = false;
  });
}

// Where a copy made ahead leaves room for the edit expected next: the
// `removed` units from `location` on left out and `added` units put in
// their place, so that an edit of the same change in length near there
// writes only the units around it instead of moving everything after it.
struct CopyRoom {
  qsizetype location = 0;
  qsizetype removed = 0;
  qsizetype added = 0;
  qsizetype delta() const { return added - removed; }

  // The room in a text of `length` units, clamped to it.
  CopyRoom within(qsizetype length) const {
    CopyRoom room = *this;
    room.location = std::clamp(room.location, qsizetype(0), length);
    room.removed = std::min(room.removed, length - room.location);
    return room;
  }
};

// The room for an edit like the one that changed `range` to `inserted`
// units: one unit typed where it ended, or one deleted before it.
CopyRoom copyRoomAfter(Range range, qsizetype inserted) {
  const qsizetype end = range.location + inserted;
  if (inserted < range.length && end > 0) return {end - 1, 1, 0};
  return {end, 0, 1};
}

// `source` with its room made, in a buffer of the pool when one is free.
QString copyWithRoom(const QString& source, CopyRoom room) {
  QString copy = textBufferTake(source.size() + room.delta());
  copy.append(QStringView(source).first(room.location));
  for (qsizetype i = 0; i < room.added; ++i) copy.append(QChar(u' '));
  copy.append(QStringView(source).sliced(room.location + room.removed));
  return copy;
}

// Units [from, to) of `source` with `range` replaced by `replacement`,
// written at `out + from`.
void writeReplaced(QChar* out, QStringView source, Range range, QStringView replacement, qsizetype from, qsizetype to) {
  const qsizetype replacementEnd = range.location + replacement.size();
  const qsizetype delta = replacement.size() - range.length;
  auto write = [&](QStringView piece, qsizetype begin, qsizetype end, qsizetype offset) {
    begin = std::max(begin, from);
    end = std::min(end, to);
    if (begin < end) std::copy_n(piece.data() + begin - offset, end - begin, out + begin);
  };
  write(source, 0, range.location, 0);
  write(replacement, range.location, replacementEnd, range.location);
  write(source, replacementEnd, to, delta);
}

// Turns `copy`, a copy of `source` with `room` made, into `source` with
// `range` replaced by `replacement`. When the edit changes the length as
// the room did, only the units between the two differ; otherwise every
// unit from the first difference on is written again from `source`.
void editCopyWithRoom(QString& copy, CopyRoom room, const QString& source, Range range, QStringView replacement) {
  const qsizetype length = source.size() - range.length + replacement.size();
  const qsizetype from = std::min(range.location, room.location);
  qsizetype to = length;
  if (replacement.size() - range.length == room.delta()) {
    to = std::max(range.location + replacement.size(), room.location + room.added);
  } else {
    copy.resize(length);
  }
  writeReplaced(copy.data(), source, range, replacement, from, to);
}

// Copies of one text made ahead of its next edit, one after another, on a
// thread of their own: the edit that needs one waits for a copy already
// under way or asked for rather than making its own, so no pool job ahead
// of it can hold it up. `source_` holds the text copied, so its buffer
// cannot be reused for another text while the copy is kept: the same
// buffer and length mean the same characters. Each copy leaves room for
// an edit like the last one edited through the pool (`expect`).
class CopyAhead {
 public:
  CopyAhead() {
    // The pool and the releasing thread, made first, outlive this thread,
    // which takes buffers from the one and hands texts to the other.
    textBufferPool();
    releaser::releaseHeld([] {});
    thread_ = std::thread([this] { run(); });
  }
  ~CopyAhead() {
    {
      const std::lock_guard guard(lock_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void want(const QString& text) {
    QString previous;  // let go of outside the lock
    {
      const std::lock_guard guard(lock_);
      if (isReady(text) || isSame(copying_, text)) return;
      previous = std::exchange(wanted_, text);
    }
    changed_.notify_all();
  }

  bool has(const QString& text) {
    const std::lock_guard guard(lock_);
    return isReady(text);
  }

  // The copy of `text` and the room it leaves, taken once it is made when
  // it is under way or asked for; none when there is none for it.
  std::optional<std::pair<QString, CopyRoom>> take(const QString& text) {
    QString source;  // let go of outside the lock
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return stopping_ || !(isSame(copying_, text) || isSame(wanted_, text)); });
    if (!isReady(text)) return std::nullopt;
    source = std::exchange(source_, QString());
    return std::pair(std::exchange(copy_, QString()), copyRoom_);
  }

  // The room the next copies leave.
  void expect(CopyRoom room) {
    const std::lock_guard guard(lock_);
    expected_ = room;
  }

 private:
  static bool isSame(const QString& held, const QString& text) {
    return !held.isNull() && held.constData() == text.constData() && held.size() == text.size();
  }
  bool isReady(const QString& text) const { return !copy_.isNull() && isSame(source_, text); }

  void run() {
    // Copies made while a key is shown must not take a core from the interface.
    workqueue::lowerThisThread();
    std::unique_lock guard(lock_);
    for (;;) {
      changed_.wait(guard, [this] { return stopping_ || !wanted_.isNull(); });
      if (stopping_) return;
      copying_ = std::exchange(wanted_, QString());
      const qsizetype length = copying_.size();
      const CopyRoom room = expected_.within(length);
      guard.unlock();
      QString copy = copyWithRoom(copying_, room);
      guard.lock();
      QString replaced[2] = {std::exchange(source_, std::exchange(copying_, QString())),
                             std::exchange(copy_, std::move(copy))};
      copyRoom_ = room;
      const bool more = !wanted_.isNull();
      guard.unlock();
      changed_.notify_all();
      // The texts replaced are let go of here; a free buffer for the next
      // copy is made elsewhere, since touching its pages can take longer
      // than the next key takes to come.
      replaced[0] = QString();
      replaced[1] = QString();
      if (!more) reserveSoon(length);
      guard.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  QString source_, copy_;
  CopyRoom copyRoom_;  // the room `copy_` leaves
  CopyRoom expected_;  // the room the next copy leaves
  QString wanted_;     // the text to copy next
  QString copying_;    // the text being copied
  bool stopping_ = false;
  std::thread thread_;
};

CopyAhead& copyAhead() {
  static CopyAhead instance;
  return instance;
}

// How many large texts this thread copied to edit them.
thread_local qsizetype editCopiesOfThisThread = 0;

QString textBufferBuild(QStringView source, Range range, QStringView replacement) {
  ++editCopiesOfThisThread;
  QString result = textBufferTake(source.size() - range.length + replacement.size());
  result.append(source.first(range.location));
  result.append(replacement);
  result.append(source.sliced(range.end()));
  return result;
}

}  // namespace

void replace(QString& text, Range range, QStringView replacement) {
  const qsizetype length = text.size() - range.length + replacement.size();
  if (length >= pooledLength) copyAhead().expect(copyRoomAfter(range, replacement.size()));
  if (text.isDetached() || length < pooledLength) {
    text.replace(range.location, range.length, replacement.data(), replacement.size());
    return;
  }
  if (std::optional<std::pair<QString, CopyRoom>> copy = copyAhead().take(text)) {
    // The copy is nobody else's: the edit writes only the units it changes
    // when it falls into the copy's room, else what follows it too.
    editCopyWithRoom(copy->first, copy->second, text, range, replacement);
    textBufferKeep(std::exchange(text, std::move(copy->first)));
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
  copyAhead().want(text);
}

bool hasPreparedCopy(const QString& text) { return copyAhead().has(text); }

qsizetype editCopiesOnThisThread() { return editCopiesOfThisThread; }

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
