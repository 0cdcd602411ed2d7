// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files and folders handed to the running application from outside: the
// launch's own arguments and what later launches forward through the
// instance channel. One event is an ordered list of items; an item is an
// absolute path, or an argument that names no file (another URI scheme, an
// empty argument), which handlers skip. An empty forwarded message is the
// reopen event instead: the user started the application again without
// naming anything. Main thread only.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace nv {

struct OpenItem {
  std::optional<QString> path;  // absolute; none for an item that names no file
  QString argument;             // the argument as given

  static OpenItem file(const QString& absolutePath) { return {absolutePath, absolutePath}; }
  static OpenItem unusable(const QString& argument) { return {std::nullopt, argument}; }
  bool isFile() const { return path.has_value(); }
  bool operator==(const OpenItem&) const = default;
};

class OpenRequests {
 public:
  // Gets every open event, in the order they arrive.
  using Handler = std::function<void(const QList<OpenItem>& items)>;
  // Answers whether the application should go on with the reopen: true
  // brings the frontmost window forward, false does nothing more.
  using ReopenHandler = std::function<bool(bool hasVisibleWindows)>;

  // The process's requests, made on first use.
  static OpenRequests& shared();

  // Events that arrive while no handler is installed wait for one and reach
  // it on a later turn, in order.
  void setHandler(Handler handler);
  void setReopenHandler(ReopenHandler handler);

  // Arguments as items: "file:" URIs decoded to paths; other URI schemes
  // and empty arguments unusable; relative paths made absolute against
  // `workingDirectory` (unusable when it is empty). A relative name that
  // looks like a URI but names an item in the working directory is a path.
  static QList<OpenItem> itemsFromArguments(const QStringList& arguments, const QString& workingDirectory);
  // What an item travels as between processes: its path, else the argument.
  static QStringList argumentsFromItems(const QList<OpenItem>& items);

  // The launch's arguments after the program name, made into one event
  // against this process's working directory; nothing when there are none.
  // The application calls it after will-finish-launching and before
  // did-finish-launching.
  void deliverLaunchArguments(const QStringList& argumentsAfterProgram);
  // One open event; an empty list does nothing.
  void deliver(const QList<OpenItem>& items);
  // The reopen event: asks the reopen handler, telling it whether a window
  // frame is shown and not minimised.
  void deliverReopen();

  // Whether a window frame is shown and not minimised.
  static bool hasVisibleWindows();

 private:
  OpenRequests() = default;
  void flushPending();

  Handler handler_;
  ReopenHandler reopenHandler_;
  QList<QList<OpenItem>> pending_;
  bool flushScheduled_ = false;
};

}  // namespace nv
