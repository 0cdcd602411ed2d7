// SPDX-License-Identifier: GPL-3.0-or-later
// The reads of PluginWorkspaceAccess: looking at, reading and checking a
// file again relative to its open folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "Editor/documents/MarkdownFile.h"
#include "Editor/plugins/PluginAttachmentProcessing.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginWorkspaceAccess.h"
#include "Editor/plugins/WorkspaceAccessInternals.h"
#include "Platform/posix/SystemCalls.h"
#include "Platform/posix/UniqueFd.h"
#include "Platform/runtime/CancellationError.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

namespace wa = workspaceaccess;

namespace {

// The open file still is the plain file first seen.
bool matchesFirstLook(int fd, const PluginWorkspaceAccess::Metadata& first) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && wa::isPlainFile(status) && wa::metadataOf(status) == first;
}

}  // namespace

std::optional<PluginWorkspaceAccess::Metadata> PluginWorkspaceAccess::Location::lstatMetadata(
    const QString& fileName) const {
  struct stat status {};
  if (::fstatat(directory.fd(), QFile::encodeName(fileName).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    wa::failUnavailable();
  }
  // No test of the name: plugin paths never reach a hidden name (the path
  // rules refuse it), and the hidden temporaries of the writes are looked
  // at here too. A hidden flag, the only thing to test, Linux does not have.
  if (!wa::isPlainFile(status) || status.st_size < 0) wa::failPath(fileName);
  return wa::metadataOf(status);
}

std::optional<PluginWorkspaceAccess::Contents> PluginWorkspaceAccess::Location::readContents(
    const QString& fileName, qint64 limit, std::stop_token stop, const PluginReadProbe& probe) const {
  const std::optional<Metadata> first = lstatMetadata(fileName);
  if (!first) return std::nullopt;
  if (limit < first->size) wa::failLimit();

  // O_NONBLOCK: a named pipe swapped in opens at once and is refused by its type.
  int error = 0;
  const platform::posix::UniqueFd file =
      platform::posix::openFileAt(directory.fd(), fileName, O_RDONLY | O_NONBLOCK | O_NOFOLLOW, 0, error);
  if (!file) {
    if (error == ENOENT || error == ELOOP) wa::failStale();
    wa::failUnavailable();
  }
  if (!matchesFirstLook(file.get(), *first)) wa::failStale();
  if (probe.beforeRead) probe.beforeRead();

  QByteArray bytes;
  bytes.reserve(first->size);
  char buffer[8192];
  for (;;) {
    throwIfStopped(stop);
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) wa::failUnavailable();
    if (got == 0) break;
    if (bytes.size() + got > limit) wa::failLimit();
    bytes.append(buffer, got);
  }
  if (probe.afterRead) probe.afterRead();

  if (!matchesFirstLook(file.get(), *first) || bytes.size() != first->size) wa::failStale();
  verifyMetadata(fileName, first);
  return Contents{*first, std::move(bytes)};
}

void PluginWorkspaceAccess::Location::verifyMetadata(const QString& fileName,
                                                     const std::optional<Metadata>& expected) const {
  std::optional<Metadata> now;
  try {
    now = lstatMetadata(fileName);
  } catch (const PluginKitError& error) {
    // The file turned into something that is not a plain file.
    if (error.code() == plugincode::workspacePath) wa::failStale();
    throw;
  }
  if (now != expected) wa::failStale();
}

void PluginWorkspaceAccess::Location::verifyLocation() const {
  const QString path = wa::localPathOf(url);
  if (platform::posix::pathOfDescriptor(directory.fd()) != path) wa::failStale();
  if (wa::realPathOf(path) != path) wa::failStale();
  struct stat status {};
  if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || wa::identityOf(status) != identity) {
    wa::failStale();
  }
}

QByteArray PluginWorkspaceAccess::readFile(const QString& path, bool document, qint64 limit, std::stop_token stop,
                                           const PluginReadProbe& probe) const {
  throwIfStopped(stop);
  const Directory root = openRoot();
  const Location location = resolveLocation(root, path, document, false);
  std::optional<Contents> contents = location.readContents(location.name, limit, stop, probe);
  if (!contents) wa::failUnavailable();
  location.verifyLocation();
  openRoot();
  return std::move(contents->data);
}

QString PluginWorkspaceAccess::readDocument(const QString& path, std::stop_token stop) const {
  QByteArray bytes;
  try {
    bytes = readFile(path, true, maxDocumentFileBytes, stop);
  } catch (const PluginKitError& error) {
    if (error.code() != plugincode::workspaceLimit) throw;
    pluginkit::fail(plugincode::documentReadLimit,
                    QStringLiteral("Workspace document responses exceed the 512 KiB limit."));
  }
  platform::Result<QString, MarkdownFileError> text = MarkdownFile::decode(bytes);
  if (!text) throw text.error();
  if (platform::textutil::utf8Length(text.value()) > maxDocumentTextBytes) {
    pluginkit::fail(plugincode::documentReadLimit,
                    QStringLiteral("Workspace document responses exceed the 512 KiB limit."));
  }
  return std::move(text).value();
}

QByteArray PluginWorkspaceAccess::readAttachment(const QString& path, qint64 limit, std::stop_token stop) const {
  // Compared unsigned, so a negative limit fails too; before any file is touched.
  if (static_cast<quint64>(limit) > static_cast<quint64>(maxAttachmentBytes)) wa::failLimit();
  const PluginAttachmentProcessing::ImageType type = PluginAttachmentProcessing::attachmentImageType(path);
  QByteArray bytes = readFile(path, false, limit, stop);
  // Only proves the bytes are one readable image of the named type.
  PluginAttachmentProcessing::decodeAttachmentImage(bytes, type, stop);
  return bytes;
}

QImage PluginWorkspaceAccess::readAttachmentImage(const QString& path, std::stop_token stop) const {
  const PluginAttachmentProcessing::ImageType type = PluginAttachmentProcessing::attachmentImageType(path);
  return PluginAttachmentProcessing::decodeAttachmentImage(readFile(path, false, maxAttachmentBytes, stop), type, stop);
}

}  // namespace nv
