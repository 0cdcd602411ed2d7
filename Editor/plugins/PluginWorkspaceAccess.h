// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The only way plugin work touches files inside an open workspace folder.
// Every file is reached relative to open folder descriptors, one level at a
// time, never following a symbolic link, from a root whose device and inode
// were taken when the access was made. A file is read only as a plain
// regular file with one link within a byte limit, unchanged between the
// first look, the open and the end of the read; anything that looks
// different is "workspace-stale". Failures are PluginKitError values with an
// empty path, except CancellationError, the image decoder's errors and
// MarkdownFileError::invalidUTF8, which pass through unchanged. A failed read
// returns nothing, writes nothing and leaves no descriptor open.
//
// Stand-ins on Linux: a hidden entry is one whose name begins with "."; there
// are no package folders and no file flags (`Metadata::flags` is always 0);
// the root, each folder and each file must equal their real path (realpath),
// and a descriptor's own path is the kernel's (/proc/self/fd). The second,
// URL-based real-path comparison of the root has no different outcome here
// and is left out; a path that does not exist counts as missing when lstat
// answers ENOENT or ENOTDIR.
#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <QtGlobal>
#include <optional>
#include <stop_token>

#include "Editor/plugins/PluginDirectory.h"

namespace nv {

class PluginWorkspaceAccess {
 public:
  // Limits of the write batches.
  static constexpr int maxWrites = 16;
  static constexpr qint64 maxFileBytes = 1048576;
  static constexpr qint64 maxBatchBytes = 33554432;
  // Limits of the reads: a document on disk (512 KiB and a byte-order mark)
  // and as text; the largest attachment; what the application asks for.
  static constexpr qint64 maxDocumentFileBytes = 524291;
  static constexpr qint64 maxDocumentTextBytes = 524288;
  static constexpr qint64 maxAttachmentBytes = 16777216;
  static constexpr qint64 applicationAttachmentLimit = 393216;
  // Paths: bytes of UTF-8 in all, components, bytes of one component.
  static constexpr qsizetype maxPathBytes = 4096;
  static constexpr qsizetype maxComponents = 64;
  static constexpr qsizetype maxComponentBytes = 255;

  // The records below are shared with the write batches, which compare them.
  struct Identity {
    qint32 device = 0;
    quint64 inode = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
  };

  // What one stat call reports about a file.
  struct Metadata {
    Identity identity;
    qint64 size = 0;
    quint16 mode = 0;
    quint32 flags = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;
    friend bool operator==(const Metadata&, const Metadata&) = default;
    // The same file with the same content: everything but the status-change
    // time, which the renames of a publish change.
    bool sameFileVersion(const Metadata& other) const {
      return identity == other.identity && size == other.size && mode == other.mode && flags == other.flags &&
             modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
    }
  };

  struct Contents {
    Metadata metadata;
    QByteArray data;
  };

  // An open folder; copies share the descriptor.
  struct Directory {
    PluginDirectory handle;
    QUrl url;
    Identity identity;
  };

  // Where a plugin path leads: the open folder that holds the file, and the
  // file's name there. The file need not exist.
  struct Location {
    PluginDirectory directory;
    QUrl url;
    Identity identity;
    QString name;

    // The file's metadata; nothing when no entry has the name.
    std::optional<Metadata> lstatMetadata(const QString& fileName) const;
    // The file's bytes within `limit`, unchanged while read; nothing when no
    // entry has the name. `stop` is checked before every read call.
    std::optional<Contents> readContents(const QString& fileName, qint64 limit, std::stop_token stop,
                                         const PluginReadProbe& probe = {}) const;
    // "workspace-stale" unless the file looks exactly as `expected` (both absent counts).
    void verifyMetadata(const QString& fileName, const std::optional<Metadata>& expected) const;
    // "workspace-stale" unless the folder is still where and what it was.
    void verifyLocation() const;
  };

  // The write batches, defined in PluginWorkspaceAccessWrites.h.
  struct Write;
  struct Review;
  struct Line;
  struct Change;
  struct Stage;
  class Prepared;
  class Staged;

  // Never fails: an unusable root leaves `rootIdentity` empty.
  explicit PluginWorkspaceAccess(const QUrl& root);

  const QUrl& root() const { return root_; }
  const std::optional<Identity>& rootIdentity() const { return rootIdentity_; }

  // A Markdown document's text (MarkdownFileError::invalidUTF8 when it is not UTF-8).
  QString readDocument(const QString& path, std::stop_token stop = {}) const;
  // An attachment's bytes, proven to be one readable image of the type its
  // extension names; `limit` is at most 16777216.
  QByteArray readAttachment(const QString& path, qint64 limit, std::stop_token stop = {}) const;
  // An attachment decoded, within 16777216 bytes.
  QImage readAttachmentImage(const QString& path, std::stop_token stop = {}) const;

  // A folder by URL; with `staleMode` (work from an earlier look) a missing
  // folder is "workspace-stale" rather than "workspace-unavailable".
  static Directory openDirectory(const QUrl& url, bool staleMode);
  // The root opened afresh, and the same folder as at construction.
  Directory openRoot() const;
  // The folder a workspace-relative path leads to, after the path rules.
  static Location resolveLocation(const Directory& root, const QString& path, bool document, bool staleMode);
  // The common core of the reads.
  QByteArray readFile(const QString& path, bool document, qint64 limit, std::stop_token stop = {},
                      const PluginReadProbe& probe = {}) const;
  // Checks a plugin's writes as one set and reads every target, writing
  // nothing: one review per file that would change. `excluding` holds the
  // workspace-relative paths of the documents open in the application.
  Prepared prepare(const QList<Write>& writes, const QSet<QString>& excluding, std::stop_token stop = {}) const;

  // The lines of a file, split after every line feed.
  static QList<Line> splitLines(QByteArrayView bytes);
  // The changed lines of `before` against `after`, as hunks without context.
  static QString unifiedDiff(const QList<Line>& before, const QList<Line>& after, std::stop_token stop = {});
  // One line of a diff after `prefix`, invisible characters written out.
  static void appendDiffLine(QString& out, const Line& line, QStringView prefix);
  // A preview at most 256 pixels on its longer side.
  static QImage thumbnail(const QImage& image);

  // The key under which two paths name the same file, or look as if they
  // did: Unicode case folding, free of any locale, over the canonical
  // composition, so "Cafe\u0301.md" and "CAF\u00C9.md" share it.
  static QString foldPath(const QString& path);

 private:
  QUrl root_;
  std::optional<Identity> rootIdentity_;
};

}  // namespace nv
