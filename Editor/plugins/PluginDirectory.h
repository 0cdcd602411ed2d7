// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way plugin code touches a security-relevant folder: an open
// directory descriptor, reached without following a symbolic link, and every
// later operation relative to it. Files are read only as single-link regular
// files within a byte limit and checked again after reading; files are only
// ever created new, written in full and flushed; replacing is a rename.
// Copies share the descriptor, which closes with the last of them. Every
// failure is a PluginKitError with an empty path.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QUrl;

namespace nv {

namespace platform::posix {
class UniqueFd;
}

// Called between the first identity check and the read, and after the read
// before the second check; tests use it to change the file there.
struct PluginReadProbe {
  std::function<void()> beforeRead;
  std::function<void()> afterRead;
};

// A path cut before its last component ("" and "/" ignored at the end); a
// bare name lies in ".", a name directly under the root in "/".
struct PluginPathParts {
  QString parent;
  QString name;
};
PluginPathParts splitLastComponent(QString path);

class PluginDirectory {
 public:
  using ReadProbe = PluginReadProbe;

  // A file URL of a folder; a symbolic link as its last component fails.
  static PluginDirectory open(const QUrl& url);
  // A child folder, again without following a link. This handle stays open.
  PluginDirectory openPackageDirectory(const QString& name) const;

  // The bytes of a regular file with one link and at most `limit` bytes
  // (and no execute bit when `noExecute`), unchanged while it was read.
  QByteArray readRequiredFile(const QString& name, qint64 limit, bool noExecute, const ReadProbe& probe = {}) const;
  // A new file of mode 0600 holding `data`, flushed; nothing is left behind
  // when it fails.
  void createFile(const QString& name, QByteArrayView data) const;
  // Writes `data` to a hidden temporary and renames it over `target`.
  void publishAtomically(const QString& target, QByteArrayView data) const;
  // Whether anything, a dangling link included, has this name here.
  bool containsEntry(const QString& name) const;
  // Best effort: removes the package files (manifest.json, command.js,
  // command.wasm) of the child folder `name`, then the folder if that left
  // it empty. Anything else in it stays, and so does the folder.
  void removePackageDirectory(const QString& name) const noexcept;

  int fd() const;

 private:
  explicit PluginDirectory(std::shared_ptr<const platform::posix::UniqueFd> fd) : fd_(std::move(fd)) {}
  std::shared_ptr<const platform::posix::UniqueFd> fd_;
};

}  // namespace nv
