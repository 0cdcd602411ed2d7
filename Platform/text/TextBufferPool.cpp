#include "Platform/text/TextBufferPool.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "Platform/runtime/Releaser.h"

namespace nv::platform::textbuffers {

namespace {

// Two texts per edit (the text and a stored form of it) live for about two
// edits after they are replaced: a few more than that are kept.
constexpr std::size_t textBufferPoolSize = 6;

std::deque<QString>& textBufferPool() {
  thread_local std::deque<QString> buffers;
  return buffers;
}

// An empty buffer of at least `length` units that nobody else holds.
QString textBufferTake(qsizetype length) {
  std::deque<QString>& buffers = textBufferPool();
  const auto free = std::find_if(buffers.begin(), buffers.end(), [&](const QString& buffer) {
    return buffer.isDetached() && buffer.capacity() >= length;
  });
  QString buffer;
  if (free != buffers.end()) {
    buffer = std::move(*free);
    buffers.erase(free);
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
  std::deque<QString>& buffers = textBufferPool();
  buffers.push_back(std::move(text));
  if (buffers.size() > textBufferPoolSize) {
    releaser::release(std::move(buffers.front()));
    buffers.pop_front();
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

qsizetype pooledCount() { return qsizetype(textBufferPool().size()); }

}  // namespace nv::platform::textbuffers
