// SPDX-License-Identifier: GPL-3.0-or-later
// Open events and the reopen event, and the arguments they are made of.
#include "App/shell/OpenRequests.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "Platform/files/Paths.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"

namespace nv {

namespace {

// "scheme:" at the start of an argument, as URIs begin.
bool looksLikeURI(const QString& argument) {
  // The scheme must begin with a letter and hold no spaces or slashes: "mailto:x" matches, "./a:b"
  // does not.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
  return scheme.match(argument).hasMatch();
}

OpenItem itemFromArgument(const QString& argument, const QString& workingDirectory) {
  if (argument.isEmpty()) return OpenItem::unusable(argument);
  // Tested first, so an absolute path with a colon in it is never taken for a URI. Whether the
  // file exists is left to whoever opens it.
  if (argument.startsWith(QLatin1Char('/'))) return OpenItem{platform::paths::standardized(argument), argument};
  // Without a working directory, as for forwarded messages, this stays empty and a relative
  // argument ends as unusable.
  const QString resolved =
      workingDirectory.isEmpty() ? QString() : platform::paths::standardized(QDir(workingDirectory).filePath(argument));
  if (looksLikeURI(argument)) {
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
      const QUrl url(argument, QUrl::StrictMode);
      // Only this machine's files: "file:///x" or "file://localhost/x".
      const bool here =
          url.host().isEmpty() || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
      const QString local = url.isValid() && here ? url.path(QUrl::FullyDecoded) : QString();
      if (local.startsWith(QLatin1Char('/'))) return OpenItem{platform::paths::standardized(local), argument};
      return OpenItem::unusable(argument);
    }
    // A file name may look like a URI: "memo:1.md" is accepted when such a file exists in the
    // working directory. Plain relative names below pass without that test.
    if (resolved.isEmpty() || !QFileInfo::exists(resolved)) return OpenItem::unusable(argument);
  }
  if (resolved.isEmpty()) return OpenItem::unusable(argument);
  return OpenItem{resolved, argument};
}

}  // namespace

OpenRequests& OpenRequests::shared() {
  static OpenRequests requests;
  return requests;
}

void OpenRequests::setHandler(Handler handler) {
  Q_ASSERT(platform::isMainThread());
  handler_ = std::move(handler);
  // Queued events wait for the next turn, so the caller can finish its setup before the handler
  // runs. The flag keeps a second setHandler from scheduling another flush.
  if (handler_ && !pending_.isEmpty() && !flushScheduled_) {
    flushScheduled_ = true;
    platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [this] { flushPending(); });
  }
}

void OpenRequests::setReopenHandler(ReopenHandler handler) {
  Q_ASSERT(platform::isMainThread());
  reopenHandler_ = std::move(handler);
}

void OpenRequests::flushPending() {
  // Cleared first, so that a setHandler call made by the handler can schedule a new flush.
  flushScheduled_ = false;
  // The handler is tested before each event, since one event may take it away; the rest then stays
  // queued.
  while (handler_ && !pending_.isEmpty()) {
    const QList<OpenItem> items = pending_.takeFirst();
    const Handler handler = handler_;  // the handler may replace itself
    handler(items);
  }
}

QList<OpenItem> OpenRequests::itemsFromArguments(const QStringList& arguments, const QString& workingDirectory) {
  QList<OpenItem> items;
  items.reserve(arguments.size());
  for (const QString& argument : arguments) items.append(itemFromArgument(argument, workingDirectory));
  return items;
}

QStringList OpenRequests::argumentsFromItems(const QList<OpenItem>& items) {
  QStringList arguments;
  arguments.reserve(items.size());
  // Resolved paths are absolute, so they hold in a process with another working directory. An
  // unusable argument is sent as typed and keeps the list from becoming empty, which would be read
  // as the reopen event.
  for (const OpenItem& item : items) arguments.append(item.path.value_or(item.argument));
  return arguments;
}

void OpenRequests::deliverLaunchArguments(const QStringList& argumentsAfterProgram) {
  deliver(itemsFromArguments(argumentsAfterProgram, QDir::currentPath()));
}

void OpenRequests::deliver(const QList<OpenItem>& items) {
  Q_ASSERT(platform::isMainThread());
  if (items.isEmpty()) return;
  // Even with a handler set, an event lines up behind those still waiting for the flush, so the
  // order of arrival is kept.
  if (!handler_ || !pending_.isEmpty()) {
    pending_.append(items);
    return;
  }
  // A copy is run, because the handler may replace itself during the call.
  const Handler handler = handler_;
  handler(items);
}

bool OpenRequests::hasVisibleWindows() {
  const QList<platform::WindowFrame*> frames = platform::WindowEnvironment::shared().frames();
  return std::any_of(frames.begin(), frames.end(),
                     [](const platform::WindowFrame* frame) { return frame->isVisible() && !frame->isMinimized(); });
}

void OpenRequests::deliverReopen() {
  Q_ASSERT(platform::isMainThread());
  const bool visible = hasVisibleWindows();
  // False means the handler has dealt with the event. Without a handler the front window is
  // brought forward as for true.
  if (reopenHandler_ && !ReopenHandler(reopenHandler_)(visible)) return;
  // Asked for after the handler has run, since it may have opened or closed windows.
  const QList<platform::WindowFrame*> frames = platform::WindowEnvironment::shared().frames();
  if (frames.isEmpty()) return;
  platform::WindowFrame* front = frames.first();
  if (front->isMinimized()) front->showNormal();
  // A frame without a selected page has no scene window to make key, so the frame itself is
  // raised.
  if (platform::SceneWindow* page = front->selectedPage()) {
    page->makeKeyAndOrderFront();
  } else {
    front->raise();
    front->activateWindow();
  }
}

}  // namespace nv
