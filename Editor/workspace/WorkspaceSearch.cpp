// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WorkspaceSearch.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QHashFunctions>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Editor/documents/MarkdownFile.h"
#include "Editor/workspace/FoldedByteFilter.h"
#include "Platform/posix/SystemCalls.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextFolding.h"
#include "Platform/text/TextUtil.h"
#include "Platform/text/UnitSearch.h"
#include "Platform/text/Utf8.h"

namespace nv::WorkspaceSearch {

namespace {

using platform::Range;
using platform::textutil::Folding;

constexpr qsizetype leadingContext = 30;
constexpr qsizetype previewLength = 160;
constexpr QChar ellipsis(0x2026);
constexpr int workerNiceness = 10;

// Where the line that begins at `from` ends, before its terminator.
qsizetype lineEnd(QStringView text, qsizetype from) {
  static constexpr platform::unitsearch::UnitSet terminators{u'\n', u'\r', 0x0085, 0x2028, 0x2029};
  return terminators.find(reinterpret_cast<const char16_t*>(text.utf16()), from, text.size());
}

// The hits of the first matches of `needle` line by line, at most `quota`.
// Folding keeps every line terminator and makes none, so `folded` has the
// same lines as `text`: a line is folded again, with its character map,
// only when its folded form holds the needle.
QList<Hit> hitsIn(QStringView text, QStringView folded, QStringView needle, qsizetype quota) {
  QList<Hit> hits;
  qsizetype start = 0;
  qsizetype foldedStart = 0;
  for (qsizetype line = 0; start < text.size(); ++line) {
    const qsizetype end = lineEnd(text, start);
    const qsizetype foldedEnd = lineEnd(folded, foldedStart);
    if (folded.sliced(foldedStart, foldedEnd - foldedStart).contains(needle)) {
      const QStringView original = text.sliced(start, end - start);
      const Range match =
          platform::textutil::findFolded(platform::textutil::foldedText(original, Folding::caseAndDiacritics), needle);
      if (!match.isNotFound()) {
        hits.append(previewHit(line, original, match));
        if (hits.size() == quota) break;
      }
    }
    start = end + platform::textutil::lineBreakLength(text, end);
    foldedStart = foldedEnd + platform::textutil::lineBreakLength(folded, foldedEnd);
  }
  return hits;
}

// The end of the line that begins at `from` in UTF-8 `bytes`, before its
// terminator, and the terminator's length in bytes (0 at the end).
std::pair<qsizetype, qsizetype> lineEndInBytes(QByteArrayView bytes, qsizetype from) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype size = bytes.size();
  for (qsizetype at = from; at < size; ++at) {
    switch (data[at]) {
      case '\n':
        return {at, 1};
      case '\r':
        return {at, at + 1 < size && data[at + 1] == '\n' ? 2 : 1};
      case 0xC2:  // U+0085
        if (at + 1 < size && data[at + 1] == 0x85) return {at, 2};
        break;
      case 0xE2:  // U+2028, U+2029
        if (at + 2 < size && data[at + 1] == 0x80 && (data[at + 2] == 0xA8 || data[at + 2] == 0xA9)) return {at, 3};
        break;
      default:
        break;
    }
  }
  return {size, 0};
}

// The hits of an ASCII needle in well-formed UTF-8 `bytes`, as hitsIn finds
// them, at most `quota`: only the lines whose bytes the filter lets through
// are decoded and folded, so a file with a few matches in a long text
// costs little more than one pass over its bytes.
QList<Hit> hitsInBytes(QByteArrayView bytes, FoldedByteFilter& filter, QStringView needle, qsizetype quota) {
  QList<Hit> hits;
  qsizetype start = 0;
  for (qsizetype line = 0; start < bytes.size(); ++line) {
    const auto [end, terminator] = lineEndInBytes(bytes, start);
    const QByteArrayView lineBytes = bytes.sliced(start, end - start);
    if (filter.mayContain(lineBytes)) {
      // A whole line of well-formed text decodes whole; a leading byte-order
      // mark stays a character, as in the file's decoded text.
      const QString original = platform::utf8::decode(lineBytes).value_or(QString());
      const Range match =
          platform::textutil::findFolded(platform::textutil::foldedText(original, Folding::caseAndDiacritics), needle);
      if (!match.isNotFound()) {
        hits.append(previewHit(line, original, match));
        if (hits.size() == quota) break;
      }
    }
    start = end + terminator;
  }
  return hits;
}

// Reads the regular file at `path` (links followed) into `buffer`, whose
// memory is kept from file to file: a search of thousands of files then
// maps and unmaps no memory per file, which would hold up every thread of
// the process, the window's included. False when it cannot be read; a FIFO
// or a device named like a document is never read.
bool readRegularFile(const QString& path, QByteArray& buffer) {
  int error = 0;
  const platform::posix::UniqueFd fd = platform::posix::openFile(path, O_RDONLY | O_NONBLOCK, 0, error);
  if (!fd) return false;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  // One byte more than the size, so that the end shows at once.
  buffer.resize(std::max<qsizetype>(qsizetype(status.st_size) + 1, buffer.size()));
  qsizetype size = 0;
  for (;;) {
    if (size == buffer.size()) buffer.resize(2 * size);
    const ssize_t got = ::read(fd.get(), buffer.data() + size, size_t(buffer.size() - size));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    size += got;
  }
  buffer.resize(size);
  return true;
}

}  // namespace

size_t qHash(const Hit& hit, size_t seed) {
  return qHashMulti(seed, hit.line, hit.preview, hit.match.location, hit.match.length);
}

qsizetype Result::hitCount() const {
  qsizetype count = 0;
  for (const FileResult& file : files) count += file.hits.size();
  return count;
}

Result search(const QString& query, const QList<WorkspaceFile>& files, qsizetype hitLimit,
              const std::function<bool()>& isCancelled, const Progress& progress) {
  Q_ASSERT(hitLimit > 0);
  Result result;
  if (query.isEmpty()) return result;
  const QString needle = platform::textutil::folded(query, Folding::caseAndDiacritics);
  // A query of nothing but marks folds away and matches nothing.
  if (needle.isEmpty() || files.isEmpty()) return result;

  // Workers take the files in order and leave each one's hits in its slot;
  // this thread takes the slots in order, so the result, the hit limit and
  // cancellation come out as if the files were searched one by one.
  struct Slot {
    std::atomic_bool ready = false;
    QList<Hit> hits;
  };
  const qsizetype count = files.size();
  const auto outcomes = std::make_unique<Slot[]>(size_t(count));
  std::atomic<qsizetype> next = 0;
  std::atomic_bool stop = false;
  std::mutex mutex;
  std::condition_variable filled;
  const std::optional<FoldedByteFilter> filter = FoldedByteFilter::make(needle);
  const auto work = [&] {
    // Below the window's own thread, which must keep answering meanwhile
    // (Linux gives each thread its own niceness).
    // As batch work, which never preempts a waking interactive thread.
    sched_param batch{};
    sched_setscheduler(0, SCHED_BATCH, &batch);
    setpriority(PRIO_PROCESS, 0, workerNiceness);
    std::optional<FoldedByteFilter> ownFilter = filter;
    QByteArray bytes;
    for (qsizetype i; !stop.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;) {
      // Regular files only, so a FIFO or a link to a device named like a
      // document can neither block the search nor fill memory.
      const bool read = readRegularFile(files[i].url, bytes);
      if (read && ownFilter) {
        // Text that is not UTF-8 is passed over, as its decoding would be.
        if (ownFilter->mayContain(bytes) && platform::utf8::isValid(bytes))
          outcomes[size_t(i)].hits = hitsInBytes(bytes, *ownFilter, needle, hitLimit);
      } else if (read) {
        if (const auto text = MarkdownFile::decode(bytes)) {
          const QString folded = platform::textutil::folded(text.value(), Folding::caseAndDiacritics);
          if (folded.contains(needle)) outcomes[size_t(i)].hits = hitsIn(text.value(), folded, needle, hitLimit);
        }
      }
      {
        std::lock_guard lock(mutex);
        outcomes[size_t(i)].ready.store(true);
      }
      filled.notify_one();
    }
  };
  // One processor left to the window's thread.
  const qsizetype threads = std::clamp<qsizetype>(QThread::idealThreadCount() - 1, 1, count);
  std::vector<std::thread> workers;
  workers.reserve(size_t(threads));
  for (qsizetype t = 0; t < threads; ++t) workers.emplace_back(work);

  QElapsedTimer sinceProgress;
  sinceProgress.start();
  qsizetype total = 0;
  for (qsizetype i = 0; i < count; ++i) {
    if (isCancelled && isCancelled()) break;
    Slot& slot = outcomes[size_t(i)];
    if (!slot.ready.load()) {
      std::unique_lock lock(mutex);
      filled.wait(lock, [&] { return slot.ready.load(); });
    }
    if (slot.hits.isEmpty()) continue;
    // A file's hits up to what the limit leaves.
    QList<Hit> hits = std::move(slot.hits);
    if (hits.size() > hitLimit - total) hits.resize(hitLimit - total);
    total += hits.size();
    result.files.append({files[i], std::move(hits)});
    if (total >= hitLimit) {
      result.isTruncated = true;
      break;
    }
    if (progress && sinceProgress.elapsed() >= qint64(progressInterval * 1000)) {
      progress(result);
      sinceProgress.restart();
    }
  }
  stop.store(true);
  for (std::thread& worker : workers) worker.join();
  return result;
}

Hit previewHit(qsizetype line, QStringView text, Range match) {
  const std::vector<qsizetype> bounds = platform::textutil::graphemeBoundaries(text);
  const qsizetype count = qsizetype(bounds.size()) - 1;
  // The characters the match touches.
  const qsizetype matchStart =
      qsizetype(std::upper_bound(bounds.begin(), bounds.end(), match.location) - bounds.begin()) - 1;
  const qsizetype matchEnd =
      std::max(matchStart, qsizetype(std::lower_bound(bounds.begin(), bounds.end(), match.end()) - bounds.begin()));
  qsizetype start = 0;
  while (start < matchStart && platform::charset::isWhitespaceOrNewline(text[bounds[size_t(start)]].unicode())) ++start;
  const bool leading = matchStart - start > leadingContext;
  if (leading) start = matchStart - leadingContext;
  const qsizetype end = std::max(std::min(start + previewLength, count), matchEnd);
  const bool trailing = end < count;
  QString preview;
  if (leading) preview += ellipsis;
  preview += text.sliced(bounds[size_t(start)], bounds[size_t(end)] - bounds[size_t(start)]);
  if (trailing) preview += ellipsis;
  return {line, preview, Range(qsizetype(leading) + matchStart - start, matchEnd - matchStart)};
}

}  // namespace nv::WorkspaceSearch
